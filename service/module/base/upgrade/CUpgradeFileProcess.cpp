#include "module/base/upgrade/CUpgradeFileProcess.h"

#include <filesystem>

#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "utils/archive/CZipImplement.h"
#include "utils/file/CFileHandler.h"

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

namespace {
constexpr uint8_t kUnpackUnknown = 255;
constexpr const char* kUpdateService = "android.rockchip.update.service";
constexpr const char* kUpdateActivity = "android.rockchip.update.service/.UpdateAndRebootActivity";
constexpr const char* kImagePathExtra = "android.rockchip.update.extra.IMAGE_PATH";
}  // namespace

void CUpgradeFileProcess::init() {
    m_remainSeconds = 0;
    m_unpackStatus = kUnpackUnknown;
    m_copyFinish = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_selectedPath.clear();
}

void CUpgradeFileProcess::setUDiskFileLists(std::vector<std::string> packages,
                                            std::vector<std::string> images) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packageFiles = std::move(packages);
    m_imageFiles = std::move(images);
}

bool CUpgradeFileProcess::SelectUpgradePath(uint16_t index, int kind) {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper != nullptr && helper->getDevicesWorkStatus(EDeviceWorkStatus_FileTransfer)) {
        spdlog::error("The device is undergoing import file operations");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto& list = kind == 0 ? m_packageFiles : m_imageFiles;
    if (index >= list.size()) {
        spdlog::error("select error item!");
        return false;
    }
    // \todo the copy, check and start of the selected file come with the USB-disk upgrade.
    m_selectedPath = list[index];
    spdlog::info("CUpgradeFileProcess::SelectUpgradePath {} kind {}: {}", index, kind, m_selectedPath);
    return true;
}

std::string CUpgradeFileProcess::getSelectedPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_selectedPath;
}

bool CUpgradeFileProcess::SystemImgUpgrade() {
    const std::string dir = platform::devicePath(kSystemImageDir);
    const std::string image = platform::devicePath(kSystemImageFile);
    std::error_code ec;
    const auto dirStatus = std::filesystem::symlink_status(dir, ec);
    if (ec || !std::filesystem::is_directory(dirStatus) ||
        (dirStatus.permissions() & std::filesystem::perms::others_write) != std::filesystem::perms::none) {
        spdlog::error("SystemImgUpgrade: {} is missing or writable by others, image not handed over", dir);
        return false;
    }
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(image, ec)) ||
        !CZipImplement::isZipFile(image)) {
        spdlog::error("SystemImgUpgrade: {} is not a zip image, not handed over", image);
        return false;
    }
    CFileHandler::ChmodAnyoneRX(dir);
    platform::commandRunner().run({"pm", "enable", kUpdateService});
    platform::commandRunner().run(
        {"am", "start", "-n", kUpdateActivity, "--es", kImagePathExtra, std::string(kSystemImageFile)});
    return true;
}
