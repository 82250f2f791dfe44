#pragma once

namespace platform {

// Wakes a thread that waits on a descriptor when its owner stops it (an eventfd that stays
// readable once set).
class StopEvent {
  public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    void set();
    bool isSet() const;
    int fd() const { return m_fd; }

  private:
    int m_fd = -1;
};

enum class WaitResult { Readable, Closed, Stopped, TimedOut, Failed };

// Waits until `fd` has something to read, its far end is gone (Closed: nothing more will come), the
// stop event is set, or timeoutMs passes (-1: no time limit). An interrupted wait goes on.
WaitResult waitReadable(int fd, const StopEvent& stop, int timeoutMs = -1);

}  // namespace platform
