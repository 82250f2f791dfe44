#include "CDetecteUsbThread.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "CAdbConfig.h"
#include "DaemonLog.h"
#include "platform/Clock.h"
#include "platform/DeviceRoot.h"
#include "platform/Uevent.h"

namespace {

// The event text is covered whole: a device named with three letters after "s" matches none.
const std::regex& wholeDiskAdded() {
    static const std::regex pattern(R"((\w+)dd@.*?/block/(s\w{2}))");
    return pattern;
}
const std::regex& partitionAdded() {
    static const std::regex pattern(R"((\w+)dd@.*?/block/(s\w{2})/(s\w{2,}))");
    return pattern;
}
const std::regex& wholeDiskRemoved() {
    static const std::regex pattern(R"((\w+)ve@.*?/block/(s\w{2}))");
    return pattern;
}

// While armed, the event descriptor is looked at in slices of real time so that the timeout
// follows the injectable clock.
constexpr int kArmedSliceMs = 20;

}  // namespace

CDetecteUsbThread::CDetecteUsbThread() {}

pthread_attr_t* CDetecteUsbThread::ThreadAttr() {
    pthread_attr_init(&m_attr);
    return &m_attr;
}

void CDetecteUsbThread::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_stopEvent.set();
}

bool CDetecteUsbThread::diskPresent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_present;
}

std::string CDetecteUsbThread::diskPath() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_diskPath;
}

bool CDetecteUsbThread::waitOrStop(std::chrono::nanoseconds duration) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return platform::clock().waitFor(m_wake, lock, duration, [this] { return m_stop.load(); });
}

bool CDetecteUsbThread::AskUdiskExist(std::string& diskPath) {
    QRD_DEBUG("UdiskExist\r\n\n");
    std::ifstream in(platform::devicePath(kMountTable));
    if (!in) {
        QRD_DEBUG("fopen/proc/mounts WRONG\n");
        return false;
    }
    std::string line;
    int matches = 0;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLine) {
            line.resize(kMaxLine);
        }
        auto marker = line.find(kUsbMountMarker);
        if (marker == std::string::npos) {
            continue;
        }
        QRD_DEBUG("string match mnt/media_rw: " + line.substr(marker) + "\n\n");
        if (++matches == kDiskLine) {
            diskPath = line.substr(0, line.find(' '));
            return true;
        }
    }
    return false;
}

void CDetecteUsbThread::searchDisk() {
    std::string path;
    if (!AskUdiskExist(path)) {
        return;
    }
    QRD_DEBUG("udisk plug in\n");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_diskPath = path;
        m_present = true;
    }
    CAdbConfig config;
    config.AdbConfig(path);
}

CDetecteUsbThread::Receive CDetecteUsbThread::receiveEvent(int fd, std::string& text) {
    text.clear();
    if (fd < 0) {
        return waitOrStop(kNoSocketRetry) ? Receive::Stopped : Receive::Failed;
    }
    auto deadline = platform::clock().now() + kArmedTimeout;
    while (true) {
        if (m_stop) {
            return Receive::Stopped;
        }
        bool armedNow = m_armed.load();
        if (armedNow && platform::clock().now() >= deadline) {
            return Receive::TimedOut;
        }
        auto ready = platform::waitReadable(fd, m_stopEvent, armedNow ? kArmedSliceMs : -1);
        if (ready == platform::WaitResult::Failed) {
            return Receive::Failed;
        }
        if (ready == platform::WaitResult::Stopped) {
            return Receive::Stopped;
        }
        if (ready == platform::WaitResult::Closed) {
            // Nothing can arrive any more; look again after the retry time instead of spinning.
            return waitOrStop(kNoSocketRetry) ? Receive::Stopped : Receive::Failed;
        }
        if (ready == platform::WaitResult::Readable) {
            std::string message;
            // Not from the kernel, or nothing readable: an event with an empty text.
            if (platform::ueventSource().receive(fd, message, kEventBuffer)) {
                text.assign(message.c_str());
            }
            return Receive::Event;
        }
    }
}

void CDetecteUsbThread::diskAddedWait(bool timedOut, const std::string& text) {
    if (timedOut) {
        QRD_DEBUG("rcv sda and timeout!\n");
    }
    QRD_DEBUG("add!!!!!!!!! match string is: " + text + "\n\n");
    for (int i = 0; i < kAddedPolls; ++i) {
        if (waitOrStop(kPollInterval)) {
            return;
        }
        searchDisk();
        if (diskPresent()) {
            break;
        }
    }
}

void CDetecteUsbThread::ThreadProc() {
    QRD_DEBUG("DetectUsbThread Start\n");
    prctl(PR_SET_NAME, "DetectUsbThread");
    auto& source = platform::ueventSource();
    platform::IUeventSource::OpenError error = platform::IUeventSource::OpenError::None;
    int fd = source.open(error);
    if (error == platform::IUeventSource::OpenError::Create) {
        std::printf("error getting socket: %s", std::strerror(errno));
    } else if (error == platform::IUeventSource::OpenError::Bind) {
        std::printf("bind failed: %s", std::strerror(errno));
    }
    std::fflush(stdout);
    for (int i = 0; i < kStartPolls && !diskPresent(); ++i) {
        searchDisk();
        if (waitOrStop(kPollInterval)) {
            source.close(fd);
            return;
        }
    }
    while (true) {
        std::string text;
        Receive result = receiveEvent(fd, text);
        if (result == Receive::Stopped) {
            break;
        }
        ++m_receives;
        QRD_DEBUG("rcv netlink event\n");
        if (std::regex_match(text, wholeDiskAdded())) {
            m_armed = true;
            continue;
        }
        bool timedOut = result == Receive::TimedOut && m_armed;
        if (timedOut || std::regex_match(text, partitionAdded())) {
            diskAddedWait(timedOut, text);
            m_armed = false;
        } else if (std::regex_match(text, wholeDiskRemoved())) {
            QRD_DEBUG("UdiskUnExist string is: " + text + "\r\n\n");
            QRD_DEBUG("udisk unplug\n");
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_diskPath.clear();
                m_present = false;
            }
            m_armed = false;
        }
        if (m_stop) {
            break;
        }
    }
    source.close(fd);
}
