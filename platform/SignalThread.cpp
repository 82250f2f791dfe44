#include "platform/SignalThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <spdlog/spdlog.h>

namespace platform {
namespace {

sigset_t toSet(const std::vector<int>& signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : signals) {
        sigaddset(&set, s);
    }
    return set;
}

}  // namespace

void SignalThread::block(const std::vector<int>& signals) {
    sigset_t set = toSet(signals);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalThread::~SignalThread() {
    stop();
}

bool SignalThread::start(const std::vector<int>& signals, std::function<void(int)> onSignal) {
    if (m_thread.joinable()) {
        return false;
    }
    sigset_t set = toSet(signals);
    m_signalFd = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_stopFd < 0) {
        stop();
        return false;
    }
    m_onSignal = std::move(onSignal);
    m_thread = std::thread([this] { run(); });
    return true;
}

void SignalThread::stop() {
    if (m_thread.joinable()) {
        uint64_t one = 1;
        (void)!::write(m_stopFd, &one, sizeof(one));
        m_thread.join();
    }
    for (int* fd : {&m_signalFd, &m_stopFd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void SignalThread::run() {
    while (true) {
        pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        int rc = ::poll(fds, 2, -1);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        signalfd_siginfo info{};
        if (::read(m_signalFd, &info, sizeof(info)) != static_cast<ssize_t>(sizeof(info))) {
            continue;
        }
        try {
            m_onSignal(static_cast<int>(info.ssi_signo));
        } catch (const std::exception& e) {
            spdlog::error("signal {} handler failed: {}", info.ssi_signo, e.what());
        }
    }
}

}  // namespace platform
