#include "module/base/upgrade/CUpgradeFileProcess.h"

#include "module/base/upgrade/CUpgradeManager.h"
#include "runtime/app/CCenterManager.h"

bool CUpgradeFileProcess::getIsUpgrading() const {
    CUpgradeManager* manager =
        m_manager != nullptr ? m_manager : CCenterManager::getInstance().getUpgradeManager();
    return manager != nullptr && manager->isUpgrading();
}

CUpgradeFileProcess::UpgradeMap CUpgradeFileProcess::getUpgrade() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_upgrade;
}

void CUpgradeFileProcess::setUpgradeStatus(const SRkUpgradeProcessor& target,
                                           const tagSUpgradeProcess& status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upgrade[target] = status;
}

void CUpgradeFileProcess::clearUpgradeStatus() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upgrade.clear();
}
