#include "platform/SignalThread.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "platform/StopEvent.h"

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
    m_stop = std::make_unique<StopEvent>();
    if (m_signalFd < 0 || m_stop->fd() < 0) {
        stop();
        return false;
    }
    m_onSignal = std::move(onSignal);
    m_thread = std::thread([this] { run(); });
    return true;
}

void SignalThread::stop() {
    if (m_thread.joinable()) {
        m_stop->set();
        m_thread.join();
    }
    if (m_signalFd >= 0) {
        ::close(m_signalFd);
        m_signalFd = -1;
    }
    m_stop.reset();
}

void SignalThread::run() {
    while (waitReadable(m_signalFd, *m_stop) == WaitResult::Readable) {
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
