#pragma once

#include <atomic>

// Board-change notifications of the IP-camera board. While the board's camera list is being
// taken up, the notifications that list would trigger wait for its end.
class CSubBoardInfoChange {
  public:
    // false: an update of the camera list starts; true: it has ended.
    void dealIpcStatusChange(bool done) { m_ipcListUpdating = !done; }
    bool isIpcListUpdating() const { return m_ipcListUpdating.load(); }

  private:
    std::atomic<bool> m_ipcListUpdating{false};
};
