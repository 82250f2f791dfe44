#include "module/og/realtimeParam/COutputGroupRealTimeParam.h"

bool COutputGroupRealTimeParam::updateBackupWorkMode() {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool backup = false;
    for (bool f : m_flags) {
        backup = backup || f;
    }
    if (backup == m_backupWork) {
        return false;
    }
    m_backupWork = backup;
    return true;
}

void COutputGroupRealTimeParam::setBackupBoardFlags(const std::vector<bool>& flags) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flags = flags;
}

tagSOGRealTimeParam COutputGroupRealTimeParam::GetOGRealTimeParam() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_param;
}

void COutputGroupRealTimeParam::SetOGRealTimeParam(const tagSOGRealTimeParam& param) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_param = param;
}
