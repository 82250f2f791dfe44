#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class COutputGroup;

// The group's real-time controls, kept only while the device runs.
struct tagSOGRealTimeParam {
    // 1 blanks the group's screen; the host's screen-enable command stores it.
    uint8_t screenEnable = 0;
    uint8_t freeze = 0;
};

// Real-time parameters: the real-time controls and whether the group's output boards run as backup.
class COutputGroupRealTimeParam {
  public:
    explicit COutputGroupRealTimeParam(COutputGroup* group) : m_group(group) {}
    // Re-applies the backup work mode from the output boards' backup flags; true when it changed.
    bool updateBackupWorkMode();
    void setBackupBoardFlags(const std::vector<bool>& flags);
    tagSOGRealTimeParam GetOGRealTimeParam() const;
    void SetOGRealTimeParam(const tagSOGRealTimeParam& param);

  private:
    COutputGroup* m_group;
    mutable std::mutex m_mutex;
    tagSOGRealTimeParam m_param;
    std::vector<bool> m_flags;
    bool m_backupWork = false;
};
