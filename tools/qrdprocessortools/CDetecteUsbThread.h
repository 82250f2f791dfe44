#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "CThread.h"
#include "platform/StopEvent.h"

// Notices USB disks: polls the mount table at start, then follows the kernel's block-device events
// and waits for an added disk to be mounted. The found disk's device path goes to CAdbConfig.
class CDetecteUsbThread : public CThread {
  public:
    static constexpr const char* kMountTable = "/proc/mounts";
    static constexpr const char* kUsbMountMarker = "mnt/media_rw";
    // The third mount-table line with the marker is the disk's.
    static constexpr int kDiskLine = 3;
    static constexpr size_t kMaxLine = 2000;
    static constexpr size_t kEventBuffer = 4096;
    static constexpr int kStartPolls = 20;
    static constexpr int kAddedPolls = 10;
    static constexpr std::chrono::seconds kPollInterval{1};
    static constexpr std::chrono::seconds kArmedTimeout{3};
    // Without an event socket nothing can arrive; the watcher looks again this seldom.
    static constexpr std::chrono::seconds kNoSocketRetry{60};

    CDetecteUsbThread();

    void ThreadProc() override;
    pthread_attr_t* ThreadAttr() override;

    bool AskUdiskExist(std::string& diskPath);
    // Ends the body at once (the daemon's stop).
    void stop();

    bool diskPresent();
    std::string diskPath();
    // Whether a whole-disk event is waiting for its partition.
    bool armed() const { return m_armed.load(); }
    // Number of event receives so far.
    int receives() const { return m_receives.load(); }

  private:
    enum class Receive { Event, TimedOut, Failed, Stopped };
    Receive receiveEvent(int fd, std::string& text);
    bool waitOrStop(std::chrono::nanoseconds duration);
    void searchDisk();
    void diskAddedWait(bool timedOut, const std::string& text);

    pthread_attr_t m_attr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    platform::StopEvent m_stopEvent;
    bool m_present = false;
    std::string m_diskPath;
    std::atomic<bool> m_armed{false};
    std::atomic<int> m_receives{0};
};
