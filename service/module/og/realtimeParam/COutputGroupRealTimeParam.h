#pragma once

#include <mutex>

class COutputGroup;

// Real-time parameters: whether the group's output boards run as backup.
class COutputGroupRealTimeParam {
  public:
    explicit COutputGroupRealTimeParam(COutputGroup* group) : m_group(group) {}
    // Re-applies the backup work mode from the backup flags of the group's output boards (the
    // group works as backup while any of them does); true when it changed.
    bool updateBackupWorkMode();
    bool getBackupWorkMode() const;

  private:
    COutputGroup* m_group;
    mutable std::mutex m_mutex;
    bool m_backupWork = false;
};
