#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ByteOrder.h"
#include "support/RunningService.h"

// Small loopback clients for the host link tests.
namespace looptest {

inline uint16_t freePort(int type) {
    return servicetest::freePort(type);
}

inline bool waitFor(const std::function<bool()>& cond, int timeoutMs = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (cond()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

class TcpClient {
  public:
    bool connectTo(uint16_t port, int timeoutMs = 5000) {
        return waitFor(
            [&] {
                if (m_fd >= 0) {
                    ::close(m_fd);
                }
                m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(port);
                return ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
            },
            timeoutMs);
    }
    ~TcpClient() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    void send(const std::vector<uint8_t>& b) { ::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL); }
    // Exactly n bytes, or fewer when nothing more arrives within the time-out.
    std::vector<uint8_t> read(size_t n, int timeoutMs = 3000) {
        std::vector<uint8_t> out;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            until - std::chrono::steady_clock::now())
                                            .count());
            if (left <= 0) {
                break;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) {
                break;
            }
            uint8_t buf[4096];
            ssize_t r = ::recv(m_fd, buf, std::min(sizeof(buf), n - out.size()), 0);
            if (r <= 0) {
                break;
            }
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }
    // One host frame, cut by its length field.
    std::vector<uint8_t> readFrame(int timeoutMs = 3000) {
        auto head = read(5, timeoutMs);
        if (head.size() < 5) {
            return head;
        }
        size_t len = bytes::getLE16(head.data() + 3);
        auto rest = read(len - 5, timeoutMs);
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }
    int fd() const { return m_fd; }

  private:
    int m_fd = -1;
};

class UdpClient {
  public:
    UdpClient() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    ~UdpClient() { ::close(m_fd); }
    // The port the client's socket is bound to.
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t n = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    void sendTo(uint16_t port, const std::vector<uint8_t>& b) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::sendto(m_fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    std::vector<uint8_t> receive(int timeoutMs = 3000) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return {};
        }
        uint8_t buf[65536];
        ssize_t r = ::recv(m_fd, buf, sizeof(buf), 0);
        return r > 0 ? std::vector<uint8_t>(buf, buf + r) : std::vector<uint8_t>{};
    }

  private:
    int m_fd = -1;
};

inline std::vector<uint8_t> textBytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace looptest
