#include "module/paramBackup/CParamBackUpManger.h"

#include <filesystem>

#include <spdlog/spdlog.h>

#include "models/common/CDifferenceTypeFactory.h"
#include "platform/DeviceRoot.h"

std::string CParamBackUpManger::backUpRoot() {
    return platform::devicePath("/data/local/videoProcessor/backUpData") + "/" +
           CDifferenceTypeFactory::getInstance().getDeviceName();
}

std::string CParamBackUpManger::getManualBackupDir() {
    return backUpRoot() + "/manualBackup";
}

void CParamBackUpManger::removeBackUpDir() {
    const std::string root = backUpRoot();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (ec) {
        spdlog::warn("CParamBackUpManger::removeBackUpDir {}: {}", root, ec.message());
    }
    std::filesystem::create_directories(root, ec);
}
