#include "module/og/realtimeParam/COutputGroupRealTimeParam.h"

#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

bool COutputGroupRealTimeParam::updateBackupWorkMode() {
    bool backup = false;
    if (m_group != nullptr) {
        for (const SBoard& key : m_group->getOutputPort()->getOutputBoardKeys()) {
            auto* board =
                dynamic_cast<COutputBoardSimulator*>(subBoardDirectory::find(key.slot, key.boardType, true));
            backup = backup || (board != nullptr && board->getIsBackUpWork());
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (backup == m_backupWork) {
        return false;
    }
    m_backupWork = backup;
    return true;
}

bool COutputGroupRealTimeParam::getBackupWorkMode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_backupWork;
}

tagSOGRealTimeParam COutputGroupRealTimeParam::GetOGRealTimeParam() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_param;
}

void COutputGroupRealTimeParam::SetOGRealTimeParam(const tagSOGRealTimeParam& param) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_param = param;
}
