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

#include "LoopPeers.h"
#include "platform/ByteOrder.h"

// V processors on any loopback address behind one port: each connection answers the
// basic-information detect as a processor of the given model and keeps the commands it received.
class ScriptedVProcessors {
  public:
    // The same bit tells discovery the device works on a star network and tells the cascade probe
    // that it is the last device of its chain.
    static constexpr uint8_t kLastInChain = 0x10;

    // `chain` processors behind each link: positions 0 .. chain - 1, the last one says so.
    explicit ScriptedVProcessors(uint8_t model, uint16_t chain = 1) : m_model(model), m_chain(chain) {
        m_listen = listenOn(INADDR_ANY, port);
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedVProcessors() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
        for (auto& c : m_connections) {
            ::close(c.fd);
        }
    }
    // Commands (V command word) received on connections to `address`, in order.
    std::vector<uint16_t> commands(const std::string& address) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<uint16_t> out;
        for (auto& c : m_connections) {
            if (c.local == address) {
                out.insert(out.end(), c.commands.begin(), c.commands.end());
            }
        }
        return out;
    }
    // Every frame received on connections to `address`, whole.
    std::vector<std::vector<uint8_t>> frames(const std::string& address) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::vector<uint8_t>> out;
        for (auto& c : m_connections) {
            if (c.local == address) {
                out.insert(out.end(), c.frames.begin(), c.frames.end());
            }
        }
        return out;
    }
    uint16_t port = 0;

  private:
    struct Connection {
        int fd;
        std::string local;
        std::vector<uint8_t> pending;
        std::vector<uint16_t> commands;
        std::vector<std::vector<uint8_t>> frames;
    };
    static constexpr uint16_t kDetect = 0x0001;
    static constexpr uint16_t kHeartbeat = 0x9999;
    static constexpr size_t kHeartbeatSize = 8;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kOffDeviceId = 7;

    std::vector<uint8_t> basicAnswer(uint16_t position) const {
        std::vector<uint8_t> block(300, 0);
        bytes::putLE32(block.data(), 0xABABABAB);
        block[4] = 0x60;
        bytes::putLE16(block.data() + 6, 300);
        block[16] = m_model;
        block[19] = position + 1 == m_chain ? kLastInChain : 0;
        std::vector<uint8_t> f(8, 0);
        bytes::putLE16(f.data(), 0x00F1);
        f.insert(f.end(), block.begin(), block.end());
        bytes::putLE16(f.data() + 3, static_cast<uint16_t>(f.size()));
        return f;
    }
    void consume(Connection& c) {
        for (;;) {
            if (c.pending.size() >= 2 && bytes::getLE16(c.pending.data()) == kHeartbeat) {
                if (c.pending.size() < kHeartbeatSize) {
                    return;
                }
                c.pending.erase(c.pending.begin(), c.pending.begin() + kHeartbeatSize);
                continue;
            }
            if (c.pending.size() < kHeaderSize) {
                return;
            }
            const uint32_t length = bytes::getLE16(c.pending.data() + 3);
            if (length < kHeaderSize || c.pending.size() < length) {
                return;
            }
            const uint16_t command = bytes::getLE16(c.pending.data());
            c.commands.push_back(command);
            c.frames.emplace_back(c.pending.begin(), c.pending.begin() + length);
            c.pending.erase(c.pending.begin(), c.pending.begin() + length);
            if (command == kDetect) {
                const uint16_t position = bytes::getLE16(c.frames.back().data() + kOffDeviceId);
                if (position >= m_chain) {
                    continue;  // nobody at that position
                }
                auto answer = basicAnswer(position);
                ::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        }
    }
    void run() {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (auto& c : m_connections) {
                    fds.push_back({c.fd, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), 5) <= 0) {
                continue;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (fds[0].revents & POLLIN) {
                int fd = ::accept(m_listen, nullptr, nullptr);
                sockaddr_in local{};
                socklen_t len = sizeof(local);
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
                char text[INET_ADDRSTRLEN] = {0};
                ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text));
                m_connections.push_back({fd, text, {}, {}, {}});
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents & POLLIN) {
                    uint8_t buf[4096];
                    ssize_t n = ::recv(fds[i].fd, buf, sizeof(buf), MSG_DONTWAIT);
                    if (n > 0) {
                        Connection& c = m_connections[i - 1];
                        c.pending.insert(c.pending.end(), buf, buf + n);
                        consume(c);
                    }
                }
            }
        }
    }
    uint8_t m_model;
    uint16_t m_chain;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Connection> m_connections;
    std::thread m_thread;
};
