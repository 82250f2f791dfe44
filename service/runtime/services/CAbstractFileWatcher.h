#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Kinds of change reported to watch callbacks (one inotify event may carry several).
enum EFIleChange : int32_t {
    FileModified = 0,
    FileOpened = 1,
    FileClosed = 2,
    FileCreated = 3,
    FileDeleted = 4,
    IsDirectory = 5,
};

using FileChangeCallback = std::function<void(const std::string& path, const std::set<EFIleChange>& changes)>;

// Tells interested parts of the service when a watched file or folder changes.
class CAbstractFileWatcher {
  public:
    virtual ~CAbstractFileWatcher() = default;
    virtual void startWatch() = 0;
    virtual void stopWatch() = 0;
    virtual void rmWatchFolder(const std::vector<std::string>& paths) = 0;
    virtual bool addWatchFolder(const std::string& path, FileChangeCallback callback) = 0;
    virtual void RunLoop() = 0;

  protected:
    std::map<std::string, std::vector<FileChangeCallback>> m_WatchFoldersMap;
};
