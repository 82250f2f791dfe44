#include "module/paramBackup/CResetFactory.h"

#include <chrono>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/paramStore/SStoreParamItem.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/monitor/CMonitoringData.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "runtime/common/CSingleton.h"
#include "utils/config/CConfigure.h"
#include "utils/file/CFileHandler.h"

namespace {
constexpr std::chrono::seconds kRowPeriod{1};
// The network comes back to its defaults only after the answer to the host has left.
constexpr std::chrono::seconds kNetworkDelay{2};
constexpr std::chrono::seconds kNetworkPushDelay{2};
constexpr const char* kInterface = "eth0";

const char* modeOf(bool keepUser) {
    return keepUser ? "keepuser" : "restoreall";
}
}  // namespace

std::vector<std::vector<std::string>> CResetFactory::webCommands(bool restore, bool keepUser) {
    std::vector<std::vector<std::string>> out;
    if (restore) {
        out.push_back({"chmod", "777", kWebRestoreScript});
        out.push_back({"sh", kWebRestoreScript, "-r", modeOf(keepUser)});
    }
    // The backup script takes the option letter and the word as one argument.
    out.push_back({"su", "-c", std::string("sh ") + kWebBackupScript + " -r" + modeOf(keepUser)});
    out.push_back({"sync"});
    return out;
}

bool CResetFactory::storeRow(const tagSDeviceWorkProcessInfo& row) {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr) {
        return false;
    }
    if (CBasicData* basic = helper->getBasicData()) {
        basic->setDeviceWorkStatusInfo(EDeviceWorkStatus_FactoryReset, row);
    }
    return true;
}

void CResetFactory::updateProcessInfo() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr) {
        return;
    }
    if (!helper->claimDeviceWorkStatus(EDeviceWorkStatus_FactoryReset)) {
        spdlog::error("The device is undergoing reset factory operations");
        return;
    }
    for (int row = 0; row < kRunningRows; ++row) {
        if (!storeRow({kRunningState, static_cast<uint16_t>(row * kProgressStep)})) {
            return;
        }
        activeProgressInfo(EDeviceWorkStatus_FactoryReset, SScreenGroupId(0));
        platform::clock().sleepFor(kRowPeriod);
    }
    // The reset takes seconds: the device data are looked up again after every wait, so a device
    // model that went meanwhile (the service stopping) ends the work instead of being used.
    helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr) {
        return;
    }

    bool webClient = false;
    if (m_interface.bev != nullptr) {
        const auto login = CSingleton<CLibevent>::getInstance().getTcpClientLogin(m_interface.bev);
        webClient = login.known && CSingleton<CLibevent>::getInstance().isMatchTcpClientSource(
                                       m_interface.bev, static_cast<tagEInterfaceSource>(kWebClientSource));
    }
    const bool restore = webClient && CFileHandler::FileExist(platform::devicePath(kWebRestoreScript));
    const auto commands = webCommands(restore, m_keepUser);
    auto& runner = platform::commandRunner();
    const size_t firstBackupStep = restore ? 2 : 0;
    for (size_t i = 0; i < firstBackupStep; ++i) {
        const auto result = runner.run(commands[i]);
        spdlog::info("CResetFactory: {} exit {}", commands[i][0], result.exitCode);
    }

    const std::string thumbnails = CConfigure().getThumbnailPath();
    try {
        CFileHandler::ClearFolder(thumbnails);
    } catch (const std::exception& e) {
        spdlog::error("CResetFactory: thumbnails not cleared: {}", e.what());
    }
    CFileHandler::ChmodAllRWX(thumbnails);
    if (CMonitoringData* monitoring = helper->getMonitoringData()) {
        monitoring->updateBackgroundStorageSize();
        monitoring->updateOsdPicStorageSize();
    }
    CFileHandler::ChmodAllRWX(platform::devicePath(kWebBackupScript));
    for (size_t i = firstBackupStep; i < commands.size(); ++i) {
        runner.run(commands[i]);
    }

    storeRow({0, kDoneProgress});
    helper->setDeviceWorkStatus(EDeviceWorkStatus_FactoryReset, 0);
    activeProgressInfo(EDeviceWorkStatus_FactoryReset, SScreenGroupId(0));
    // \todo the complete device-parameter push follows here once it exists.
    SStoreParamItem({helper}, {}, false).activeSaveThread();

    if (!m_keepNetwork) {
        const uint16_t cmdId = m_cmdId;
        const tagSInterface iface = m_interface;
        std::thread([cmdId, iface] {
            platform::clock().sleepFor(kNetworkDelay);
            CNetworkUtils::SetIpAddress(CNetworkUtils::getDefalutIpAddress(), kInterface);
            platform::clock().sleepFor(kNetworkPushDelay);
            if (auto push = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload0061")) {
                push->setCmdIDAndInterface(cmdId, iface);
                IDataToHost::pushSharedPtrToHost({push}, UM_Queued);
            }
        }).detach();
    }
}
