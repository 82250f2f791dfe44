#include "module/monitor/CMonitoringData.h"

#include <filesystem>

#include <spdlog/spdlog.h>

#include "module/og/COutputGroup.h"
#include "module/paramBackup/CParamBackUpManger.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "utils/file/CFileHandler.h"

namespace fs = std::filesystem;

namespace {

uint64_t folderSize(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
        return 0;
    }
    try {
        return CFileHandler::CalculateFolderSize(p);
    } catch (const std::exception& e) {
        spdlog::warn("folder size of {} not counted: {}", p.string(), e.what());
        return 0;
    }
}

// Sum of the "src" folders of every entry directly inside the folder.
uint64_t sourceFoldersSize(const fs::path& parent) {
    uint64_t sum = 0;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) {
            sum += folderSize(it->path() / "src");
        }
    }
    return sum;
}

}  // namespace

CMonitoringData::CMonitoringData(ISubBoardDirectory* device) : m_device(device) {}

std::string CMonitoringData::outputGroupDir(const std::string& storeDir, uint8_t groupId) {
    return storeDir + "/outputGroup/og" + std::to_string(groupId);
}

uint64_t CMonitoringData::backgroundImageFileSize(const std::string& groupDir) {
    // The sum over a group is kept in 32 bits.
    return static_cast<uint32_t>(sourceFoldersSize(fs::path(groupDir) / "bkg"));
}

uint64_t CMonitoringData::osdImageFileSize(const std::string& groupDir) {
    return sourceFoldersSize(fs::path(groupDir) / "osd" / "pic");
}

template <class F>
uint64_t CMonitoringData::sumOverGroups(F&& perGroup) const {
    if (m_device == nullptr) {
        return 0;
    }
    COutputGroupManger* groups = m_device->outputGroups();
    if (groups == nullptr) {
        return 0;
    }
    const std::string storeDir = m_device->helperStoreDir();
    uint64_t sum = 0;
    for (const auto& group : groups->getVectorOutputGroup()) {
        if (group) {
            sum += perGroup(outputGroupDir(storeDir, group->getOutputGroupIdx().getValue()));
        }
    }
    return sum;
}

void CMonitoringData::updateBackgroundStorageSize() {
    const uint64_t used = sumOverGroups(backgroundImageFileSize);
    spdlog::info("background image file size = {}", used);
    setSpecialFile(EMonitorFileType_BackgroundImage, used, kBackgroundQuota);
}

void CMonitoringData::updateManualBackupStorageSize() {
    setSpecialFile(EMonitorFileType_ManualBackup, folderSize(CParamBackUpManger::getManualBackupDir()),
                   kManualBackupQuota);
}

void CMonitoringData::updateOsdPicStorageSize() {
    setSpecialFile(EMonitorFileType_OsdPicture, sumOverGroups(osdImageFileSize), kOsdPicQuota);
}

std::map<EMonitorFileType, tagSSpecialFileMonitoring> CMonitoringData::getSpecialFileMonitoringState() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_specialFiles;
}

void CMonitoringData::setSpecialFile(EMonitorFileType type, uint64_t used, uint64_t limit) {
    std::lock_guard<std::mutex> lock(m_mutex);
    tagSSpecialFileMonitoring& entry = m_specialFiles[type];
    entry.usedSize = used;
    entry.limitSize = limit;
    entry.remainSize = used > limit ? 0 : limit - used;
}
