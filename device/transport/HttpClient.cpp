#include "transport/HttpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

std::string errorText(int code) {
    return std::strerror(code);
}

int pendingError(int fd) {
    int error = 0;
    socklen_t len = sizeof(error);
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    return error;
}

void setBlocking(int fd, bool blocking) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Closes the socket on every way out of a request.
struct SocketGuard {
    int fd;
    ~SocketGuard() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

HttpClient::ParsedUrl HttpClient::ParseUrl(const std::string& url) {
    const size_t mark = url.find("://");
    if (mark == std::string::npos) {
        throw std::runtime_error("Invalid URL: missing protocol");
    }
    ParsedUrl p;
    p.scheme = url.substr(0, mark);
    const std::string rest = url.substr(mark + 3);
    const size_t slash = rest.find('/');
    p.host = slash == std::string::npos ? rest : rest.substr(0, slash);
    p.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t colon = p.host.find(':');
    if (colon != std::string::npos) {
        p.port = static_cast<uint16_t>(std::strtoul(p.host.c_str() + colon + 1, nullptr, 10));
        p.host = p.host.substr(0, colon);
    } else {
        p.port = p.scheme == "https" ? 443 : 80;
    }
    return p;
}

std::string HttpClient::ParseChunkedBody(const std::string& body) {
    std::string out;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        std::string line = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? body.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const unsigned long long size = std::strtoull(line.c_str(), nullptr, 16);
        if (size == 0) {
            break;
        }
        const size_t take = static_cast<size_t>(std::min<unsigned long long>(size, body.size() - at));
        out.append(body, at, take);
        at += take;
        size_t lineEnd = body.find('\n', at);
        at = lineEnd == std::string::npos ? body.size() : lineEnd + 1;
    }
    return out;
}

HttpClient::Response HttpClient::Get(const std::string& url,
                                     const std::map<std::string, std::string>& headers,
                                     uint16_t connectPort) {
    return Request("GET", url, "", headers, connectPort);
}

HttpClient::Response HttpClient::Request(const std::string& method, const std::string& url,
                                         const std::string& body,
                                         const std::map<std::string, std::string>& headers,
                                         uint16_t connectPort) {
    const ParsedUrl u = ParseUrl(url);
    if (u.scheme != "http") {
        throw std::runtime_error("Only HTTP protocol is supported");
    }
    SocketGuard socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0) {
        throw std::runtime_error("Failed to create socket");
    }
    const uint16_t port = connectPort != 0 ? connectPort : u.port;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(u.host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        throw std::runtime_error("Failed to resolve host: " + u.host);
    }
    std::printf("Connecting to %s:%u\n", u.host.c_str(), port);
    setBlocking(socket.fd, false);
    ::connect(socket.fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    pollfd writable{socket.fd, POLLOUT, 0};
    const bool connected = ::poll(&writable, 1, kConnectWaitMs) > 0;
    setBlocking(socket.fd, true);
    if (!connected) {
        throw std::runtime_error("Failed to connect to server: " + errorText(pendingError(socket.fd)));
    }
    std::string request = method + " " + u.path + " HTTP/1.1\r\nHost: " + u.host + "\r\n";
    for (const auto& [name, value] : headers) {
        request += name + ": " + value + "\r\n";
    }
    if (!body.empty()) {
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    request += "Connection: close\r\n\r\n" + body;
    std::printf("Sending request: %s %s\n", method.c_str(), u.path.c_str());
    size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = ::send(socket.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            throw std::runtime_error("Failed to send request: " + errorText(pendingError(socket.fd)));
        }
        sent += static_cast<size_t>(n);
    }
    std::printf("Request sent successfully (%zu bytes)\nWaiting for response...\n", sent);
    timeval timeout{kReadTimeoutMs / 1000, (kReadTimeoutMs % 1000) * 1000};
    ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string answer;
    ssize_t n = 0;
    int code = 0;
    char piece[kReadPiece];
    while (answer.size() < kMaxResponse) {
        n = ::recv(socket.fd, piece, std::min(sizeof(piece), kMaxResponse - answer.size()), 0);
        if (n <= 0) {
            code = n < 0 ? errno : 0;
            break;
        }
        answer.append(piece, static_cast<size_t>(n));
        std::printf("Received %zd bytes (total: %zu)\n", n, answer.size());
    }
    if (n < 0) {
        std::printf("recv returned -1, error code: %d\n", code);
        if (answer.empty() || code != ECONNRESET) {
            throw std::runtime_error("Error while receiving response: " + errorText(code));
        }
        std::printf("Received all data before server closed connection\n");
    } else if (n == 0) {
        std::printf("Server closed connection normally\n");
    }
    if (answer.empty()) {
        throw std::runtime_error("No data received from server");
    }
    // The answer's body may carry device facts: only its size is traced.
    std::printf("Total response size: %zu bytes\n", answer.size());
    const size_t split = answer.find("\r\n\r\n");
    if (split == std::string::npos) {
        throw std::runtime_error("Invalid HTTP response: missing headers/body separator");
    }
    const std::string head = answer.substr(0, split);
    Response r;
    r.body = answer.substr(split + 4);
    const size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string::npos) {
        throw std::runtime_error("Invalid HTTP response: missing status line");
    }
    const std::string status = head.substr(0, lineEnd);
    const size_t blank = status.find(' ');
    if (blank == std::string::npos) {
        throw std::runtime_error("Invalid HTTP status line");
    }
    size_t next = status.find(' ', blank + 1);
    if (next == std::string::npos) {
        next = status.size();
    }
    r.statusCode = std::atoi(status.c_str() + blank + 1);
    r.statusText = status.substr(blank + 1, next - blank - 1);
    size_t at = lineEnd + 2;
    while (at <= head.size()) {
        size_t end = head.find("\r\n", at);
        const std::string line = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            r.headers[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 2;
    }
    auto te = r.headers.find("Transfer-Encoding");
    if (te != r.headers.end() && te->second == "chunked") {
        r.body = ParseChunkedBody(r.body);
    }
    return r;
}
