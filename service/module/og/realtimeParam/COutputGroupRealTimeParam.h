#pragma once

#include <mutex>
#include <vector>

class COutputGroup;

// Real-time parameters: whether the group's output boards run as backup.
class COutputGroupRealTimeParam {
  public:
    explicit COutputGroupRealTimeParam(COutputGroup* group) : m_group(group) {}
    // Re-applies the backup work mode from the output boards' backup flags; true when it changed.
    bool updateBackupWorkMode();
    void setBackupBoardFlags(const std::vector<bool>& flags);

  private:
    COutputGroup* m_group;
    std::mutex m_mutex;
    std::vector<bool> m_flags;
    bool m_backupWork = false;
};
