#pragma once

#include <mutex>

#include "runtime/services/CAbstractFileWatcher.h"
#include "runtime/thread/IBaseThread.h"

// File watcher over Linux inotify: one non-blocking inotify instance per watched path, polled
// every 50 ms by the watcher's own thread. Callbacks run on that thread with the watcher's lock
// held, so they must not add or remove watches.
class CLinuxFileWatcher : public CAbstractFileWatcher, public IBaseThread {
  public:
    static constexpr int kPollIntervalMs = 50;
    static constexpr size_t kReadBufferSize = 32768;

    CLinuxFileWatcher();
    ~CLinuxFileWatcher() override;

    void startWatch() override;
    void stopWatch() override;
    void rmWatchFolder(const std::vector<std::string>& paths) override;
    // Entries created, deleted or moved in or out of the folder.
    bool addWatchFolder(const std::string& path, FileChangeCallback callback) override;
    void RunLoop() override {}
    // Modification and removal of one existing regular file.
    virtual bool addWatchFile(const std::string& path, FileChangeCallback callback);

    // The change kinds of one inotify event mask.
    static std::set<EFIleChange> changesOf(uint32_t mask);

  protected:
    void ThreadRun() override;

  private:
    struct SInotifyRecord {
        int32_t inotifyFd = -1;
        int32_t watchFd = -1;
    };
    void pollOnce();
    static void closeRecord(const SInotifyRecord& record);

    std::map<std::string, SInotifyRecord> m_inotifyMap;
    std::mutex m_watchMutex;
};
