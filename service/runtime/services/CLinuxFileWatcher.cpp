#include "runtime/services/CLinuxFileWatcher.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "runtime/log/CLog.h"

namespace {

constexpr uint32_t kFolderMask = IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE;
constexpr uint32_t kFileMask = IN_MODIFY | IN_DELETE_SELF;
constexpr size_t kEventHeaderSize = sizeof(inotify_event);

int openInotify() {
    return inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

}  // namespace

CLinuxFileWatcher::CLinuxFileWatcher() : IBaseThread("CLinuxFileWatcher") {}

CLinuxFileWatcher::~CLinuxFileWatcher() {
    // The thread reads the maps; it must be gone before they are.
    notifyAndWaitThreadStop();
    std::lock_guard<std::mutex> lock(m_watchMutex);
    for (const auto& [path, record] : m_inotifyMap) {
        closeRecord(record);
    }
    m_inotifyMap.clear();
    m_WatchFoldersMap.clear();
}

void CLinuxFileWatcher::closeRecord(const SInotifyRecord& record) {
    if (record.inotifyFd >= 0) {
        ::close(record.inotifyFd);
    }
}

std::set<EFIleChange> CLinuxFileWatcher::changesOf(uint32_t mask) {
    std::set<EFIleChange> out;
    if (mask & IN_MODIFY) {
        out.insert(FileModified);
    }
    if (mask & IN_OPEN) {
        out.insert(FileOpened);
    }
    if (mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
        out.insert(FileClosed);
    }
    if (mask & IN_CREATE) {
        out.insert(FileCreated);
    }
    if (mask & IN_DELETE) {
        out.insert(FileDeleted);
    }
    if (mask & IN_ISDIR) {
        out.insert(IsDirectory);
    }
    return out;
}

bool CLinuxFileWatcher::addWatchFolder(const std::string& path, FileChangeCallback callback) {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    if (m_inotifyMap.count(path) == 0) {
        int fd = openInotify();
        if (fd < 0) {
            std::cerr << "Failed to initialize inotify" << std::endl;
            return false;
        }
        int wd = inotify_add_watch(fd, path.c_str(), kFolderMask);
        if (wd < 0) {
            std::cerr << "Failed to add watch for " << path << std::endl;
            ::close(fd);
            return false;
        }
        m_inotifyMap[path] = SInotifyRecord{fd, wd};
    }
    m_WatchFoldersMap[path].push_back(std::move(callback));
    return true;
}

bool CLinuxFileWatcher::addWatchFile(const std::string& path, FileChangeCallback callback) {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    int fd = openInotify();
    if (fd < 0) {
        std::cerr << "Failed to initialize inotify" << std::endl;
        return false;
    }
    int wd = inotify_add_watch(fd, path.c_str(), kFileMask);
    if (wd < 0) {
        std::cerr << "Failed to add watch for file: " << path << std::endl;
        ::close(fd);
        return false;
    }
    auto it = m_inotifyMap.find(path);
    if (it != m_inotifyMap.end()) {
        closeRecord(it->second);
    }
    m_inotifyMap[path] = SInotifyRecord{fd, wd};
    m_WatchFoldersMap[path].push_back(std::move(callback));
    return true;
}

void CLinuxFileWatcher::rmWatchFolder(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    for (const auto& path : paths) {
        auto it = m_inotifyMap.find(path);
        if (it != m_inotifyMap.end()) {
            if (it->second.inotifyFd > 0 && inotify_rm_watch(it->second.inotifyFd, it->second.watchFd) != 0) {
                spdlog::warn("rm_watch failed {}  ", path);
            }
            closeRecord(it->second);
            m_inotifyMap.erase(it);
        }
        m_WatchFoldersMap.erase(path);
    }
}

void CLinuxFileWatcher::startWatch() {
    if (threadIsRunning()) {
        std::cerr << "FileWatcher already running" << std::endl;
        return;
    }
    startThread();
}

void CLinuxFileWatcher::stopWatch() {
    notifyThreadStop();
}

void CLinuxFileWatcher::ThreadRun() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wakeCondition.wait_for(lock, std::chrono::milliseconds(kPollIntervalMs),
                                 [this] { return !threadIsRunning(); });
    }
    if (!threadIsRunning()) {
        return;
    }
    pollOnce();
}

void CLinuxFileWatcher::pollOnce() {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    std::vector<char> buf(kReadBufferSize);
    for (auto& [path, callbacks] : m_WatchFoldersMap) {
        auto rec = m_inotifyMap.find(path);
        if (rec == m_inotifyMap.end()) {
            continue;
        }
        std::fill(buf.begin(), buf.end(), 0);
        ssize_t len = ::read(rec->second.inotifyFd, buf.data(), buf.size());
        if (len < 0) {
            continue;
        }
        spdlog::info("CLinuxFileWatcher::ThreadRun() len{}", len);
        size_t offset = 0;
        while (offset + kEventHeaderSize <= static_cast<size_t>(len)) {
            inotify_event event{};
            std::memcpy(&event, buf.data() + offset, kEventHeaderSize);
            size_t nameEnd = offset + kEventHeaderSize + event.len;
            if (nameEnd > static_cast<size_t>(len)) {
                break;
            }
            std::string name = event.len > 0
                                   ? std::string(buf.data() + offset + kEventHeaderSize,
                                                 strnlen(buf.data() + offset + kEventHeaderSize, event.len))
                                   : std::string();
            spdlog::info("CLinuxFileWatcher::m_WatchFoldersMap {} {}", path, name);
            auto changes = changesOf(event.mask);
            for (const auto& callback : callbacks) {
                try {
                    callback(path, changes);
                } catch (const std::exception& e) {
                    spdlog::error("CLinuxFileWatcher callback for {} threw: {}", path, e.what());
                }
            }
            offset = nameEnd;
        }
    }
}
