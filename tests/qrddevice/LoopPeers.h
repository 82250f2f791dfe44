#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A listening TCP socket on `address` (host order) and an ephemeral port, which `port` receives.
inline int listenOn(uint32_t address, uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::listen(fd, 16);
    return fd;
}

// A stand-in on the discovery port: keeps every datagram with its sender and, when told to, answers
// the probe as a V processor reached over TCP would.
class ProbeAnswerer {
  public:
    static constexpr size_t kAnswerSize = 47;

    // Answers come from each of `sources` (loopback addresses), `repeat` times from each.
    // `reply` replaces the discovery answer (the player boxes' JSON answer, for one).
    explicit ProbeAnswerer(bool answer, std::vector<std::string> sources = {"127.0.0.1"}, int repeat = 1,
                           std::string reply = {})
        : m_answer(answer), m_sources(std::move(sources)), m_repeat(repeat), m_reply(std::move(reply)) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);  // the probe is a broadcast
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~ProbeAnswerer() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    struct Datagram {
        std::vector<uint8_t> bytes;
        std::string from;
    };
    std::vector<Datagram> received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    uint16_t port = 0;

  private:
    void run() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            uint8_t buffer[2048];
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            ssize_t n = ::recvfrom(m_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {0};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back({std::vector<uint8_t>(buffer, buffer + n), text});
            }
            if (m_answer) {
                uint8_t answer[kAnswerSize] = {0xEA, 0x00, kAnswerSize, 0x00, 0x01, 0x01};
                answer[21] = 1;  // reached over TCP
                answer[22] = 2;  // a V processor
                for (const auto& source : m_sources) {
                    int out = ::socket(AF_INET, SOCK_DGRAM, 0);
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    ::inet_pton(AF_INET, source.c_str(), &a.sin_addr);
                    ::bind(out, reinterpret_cast<sockaddr*>(&a), sizeof(a));
                    for (int i = 0; i < m_repeat; ++i) {
                        if (m_reply.empty()) {
                            ::sendto(out, answer, sizeof(answer), 0, reinterpret_cast<sockaddr*>(&from), len);
                        } else {
                            ::sendto(out, m_reply.data(), m_reply.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), len);
                        }
                    }
                    ::close(out);
                }
            }
        }
    }
    int m_fd = -1;
    bool m_answer;
    std::vector<std::string> m_sources;
    int m_repeat;
    std::string m_reply;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Datagram> m_received;
    std::thread m_thread;
};

// Sits between the library and the service and keeps what each connection carried to the service.
class TcpRelay {
  public:
    explicit TcpRelay(uint16_t target) : m_target(target) {
        m_listen = listenOn(INADDR_LOOPBACK, port);
        m_thread = std::thread([this] { run(); });
    }
    ~TcpRelay() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
        for (auto& c : m_pairs) {
            ::close(c.client);
            ::close(c.server);
        }
    }
    size_t connections() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pairs.size();
    }
    std::vector<uint8_t> toService(size_t connection) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return connection < m_pairs.size() ? m_pairs[connection].sent : std::vector<uint8_t>{};
    }
    uint16_t port = 0;

  private:
    struct Pair {
        int client;
        int server;
        std::vector<uint8_t> sent;
        bool open = true;
    };
    void run() {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (auto& p : m_pairs) {
                    if (p.open) {
                        fds.push_back({p.client, POLLIN, 0});
                        fds.push_back({p.server, POLLIN, 0});
                    }
                }
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0) {
                continue;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                accept();
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents != 0) {
                    pump(fds[i].fd);
                }
            }
        }
    }
    void accept() {
        int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_target);
        ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pairs.push_back({client, server, {}});
    }
    void pump(int fd) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& p : m_pairs) {
            if (!p.open || (fd != p.client && fd != p.server)) {
                continue;
            }
            uint8_t buffer[8192];
            ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                p.open = false;
                ::shutdown(p.client, SHUT_RDWR);
                ::shutdown(p.server, SHUT_RDWR);
                return;
            }
            const int to = fd == p.client ? p.server : p.client;
            if (fd == p.client) {
                p.sent.insert(p.sent.end(), buffer, buffer + n);
            }
            ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
            return;
        }
    }
    uint16_t m_target;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};
