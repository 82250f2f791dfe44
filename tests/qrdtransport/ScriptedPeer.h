#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SocketPlatform.h"

// A processor stand-in on loopback whose answers the test scripts byte by byte. It accepts every
// connection and keeps what each one received.
class ScriptedPeer {
  public:
    ScriptedPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(m_listen, 8);
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedPeer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
        for (auto& c : m_connections) {
            ::close(c->fd);
        }
    }
    static unsigned int address() {
        return static_cast<unsigned int>(CSocketPlatform::Inet_aton("127.0.0.1"));
    }

    size_t connections() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections.size();
    }
    std::vector<uint8_t> received(size_t connection) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return connection < m_connections.size() ? m_connections[connection]->in : std::vector<uint8_t>{};
    }
    void send(size_t connection, const std::vector<uint8_t>& bytes) {
        int fd = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (connection < m_connections.size()) {
                fd = m_connections[connection]->fd;
            }
        }
        if (fd >= 0) {
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
    }
    // Real-time wait for a condition on what the peer saw (never a time assertion).
    static bool waitFor(const std::function<bool()>& cond, int timeoutMs = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            if (cond()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cond();
    }

    uint16_t port = 0;

  private:
    struct Connection {
        int fd;
        std::vector<uint8_t> in;
        bool closed = false;
    };
    void run() {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (auto& c : m_connections) {
                    fds.push_back({c->closed ? -1 : c->fd, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), 5) <= 0) {
                continue;
            }
            if (fds[0].revents & POLLIN) {
                int fd = ::accept(m_listen, nullptr, nullptr);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_connections.push_back(std::make_unique<Connection>(Connection{fd, {}, false}));
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents & POLLIN) {
                    uint8_t buf[4096];
                    ssize_t n = ::recv(fds[i].fd, buf, sizeof(buf), MSG_DONTWAIT);
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (n > 0) {
                        m_connections[i - 1]->in.insert(m_connections[i - 1]->in.end(), buf, buf + n);
                    } else if (n == 0) {
                        m_connections[i - 1]->closed = true;
                    }
                }
            }
        }
    }
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::thread m_thread;
};
