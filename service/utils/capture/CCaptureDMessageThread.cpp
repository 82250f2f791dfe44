#include "utils/capture/CCaptureDMessageThread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>

#include "platform/DeviceRoot.h"
#include "runtime/common/TypeName.h"
#include "runtime/log/CLog.h"

CCaptureDMessageThread::CCaptureDMessageThread() : IBaseThread("CCaptureDMessageThread") {}

CCaptureDMessageThread::~CCaptureDMessageThread() {
    notifyAndWaitThreadStop();
    closePipe();
}

void CCaptureDMessageThread::preRun() {
    std::lock_guard<std::mutex> lock(m_pipeMutex);
    std::string path = platform::devicePath(kOutputFile);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Kernel messages are for service staff only: the file is made 0600 before it is opened.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        m_outFile.open(path, std::ios::binary | std::ios::app);
    }
    platform::CommandOptions options;
    options.pipeOutput = true;
    options.newProcessGroup = true;
    m_process = platform::commandRunner().start({"dmesg", "-w"}, options);
    if (m_process && m_process->outputFd() >= 0) {
        m_fd = std::make_unique<int>(m_process->outputFd());
        // Each pass copies what is there and returns to its one-second wait.
        ::fcntl(*m_fd, F_SETFL, ::fcntl(*m_fd, F_GETFL) | O_NONBLOCK);
    }
}

void CCaptureDMessageThread::idleWait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wakeCondition.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return !threadIsRunning(); });
}

void CCaptureDMessageThread::ThreadRun() {
    std::unique_lock<std::mutex> lock(m_pipeMutex);
    if (!m_outFile.is_open()) {
        spdlog::error("Error:{} m_outFile is not open!", demangledTypeName(typeid(*this)));
        lock.unlock();
        idleWait();
        return;
    }
    if (!m_fd) {
        spdlog::error("Error:{} m_fd is null!", demangledTypeName(typeid(*this)));
        lock.unlock();
        idleWait();
        return;
    }
    int fd = *m_fd;
    lock.unlock();
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, kWaitMs) <= 0) {
        return;
    }
    char chunk[kChunk];
    lock.lock();
    while (m_fd) {
        ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            // The capture process ended: nothing more will come, and an ended pipe must not spin.
            m_fd.reset();
            break;
        }
        if (n < 0) {
            break;
        }
        m_outFile.write(chunk, n);
        m_outFile.flush();
    }
}

void CCaptureDMessageThread::closePipe() {
    std::lock_guard<std::mutex> lock(m_pipeMutex);
    if (m_process && m_process->pid() > 0) {
        m_process->sendSignal(SIGTERM);
        m_process->wait();
    }
    m_fd.reset();
    m_process.reset();
    if (m_outFile.is_open()) {
        m_outFile.close();
    }
}

void CCaptureDMessageThread::stopThread() {
    // The loop is told first, so its next pass does not report the pipe closed under it.
    notifyThreadStop();
    closePipe();
    waitThreadStop();
}
