#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDeviceRoot.h"

extern char** environ;

namespace servicetest {

// A port the kernel just handed out on loopback (free at the time of the call).
inline uint16_t freePort(int type) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The checkout the tests were built from.
inline std::string sourceDir() {
    return TRELLAN_TEST_SOURCE_DIR;
}

// The service built beside the test programs.
inline std::string serviceBinary() {
    return std::string(TRELLAN_TEST_BINARY_DIR) + "/service/TrellanService";
}

// Whether something accepts TCP connections on the loopback port.
inline bool tcpPortOpen(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return open;
}

// Sends `signal` to a child and reaps it; its exit status, or -1 when it ended by a signal or had to
// be killed. Generous: a loaded machine running sanitized builds may take long to wind down.
inline int stopChild(pid_t pid, int signal) {
    ::kill(pid, signal);
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace servicetest

// Starts the real device service on ephemeral ports with its own device root; `prepare` lays out
// the root before the start. The service's standard output and error go to the file `consoleFile`
// when one is given.
class RunningService {
  public:
    explicit RunningService(const std::function<void(TempDeviceRoot&)>& prepare = {},
                            const std::string& consoleFile = {}) {
        if (prepare) {
            prepare(root);
        }
        tcpPort = servicetest::freePort(SOCK_STREAM);
        udpPort = servicetest::freePort(SOCK_DGRAM);
        httpPort = servicetest::freePort(SOCK_STREAM);
        std::string binary = servicetest::serviceBinary();
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry(*e);
            // Set below for this service alone (the first entry of a name would win).
            bool own = entry.rfind("DEVICE_ROOT=", 0) == 0 || entry.rfind("DEVICE_EMULATED=", 0) == 0 ||
                       entry.rfind("TRELLAN_HOST_TCP_PORT=", 0) == 0 ||
                       entry.rfind("TRELLAN_HTTP_PORT=", 0) == 0;
            if (!own) {
                env.push_back(std::move(entry));
            }
        }
        env.push_back("DEVICE_ROOT=" + root.path());
        env.push_back("DEVICE_EMULATED=1");
        env.push_back("TRELLAN_HOST_TCP_PORT=" + std::to_string(tcpPort));
        env.push_back("TRELLAN_HTTP_PORT=" + std::to_string(httpPort));
        std::vector<char*> envp;
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::string udp = std::to_string(udpPort);
        char* argv[] = {binary.data(), udp.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!consoleFile.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, consoleFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        }
        started = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningService() { stop(); }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    // Interrupts the service as an operator (SIGINT) or a service manager (SIGTERM) would; its exit
    // status (-1 when it ended by a signal or had to be killed). `stopTook` is how long it took.
    int stop(int signal = SIGINT) {
        if (!started) {
            return exitStatus;
        }
        started = false;
        const auto from = std::chrono::steady_clock::now();
        exitStatus = servicetest::stopChild(pid, signal);
        stopTook =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
        return exitStatus;
    }
    int exitStatus = -1;
    std::chrono::milliseconds stopTook{0};

    TempDeviceRoot root;
    pid_t pid = 0;
    bool started = false;
    uint16_t tcpPort = 0;
    uint16_t udpPort = 0;
    uint16_t httpPort = 0;
};
