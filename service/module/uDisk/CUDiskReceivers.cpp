#include "module/uDisk/CUDiskReceivers.h"

#include <spdlog/spdlog.h>

#include "platform/ByteOrder.h"

using namespace uDiskRequest;

namespace {
constexpr uint8_t kOpPrepareUpgrade = 0;
constexpr uint8_t kOpRunUpgrade = 1;
constexpr uint8_t kOpImportBackup = 2;
constexpr uint8_t kOpExportBackup = 3;
constexpr uint8_t kFirmware = 0;
constexpr uint8_t kUpgradeArchive = 1;
}  // namespace

void CUDiskUpgrade::onUDiskRequest(uint8_t opType, const std::vector<uint8_t>& request, uint16_t,
                                   const tagSInterface&) {
    if (request.size() < kHeadSize || (opType != kOpPrepareUpgrade && opType != kOpRunUpgrade)) {
        return;
    }
    const uint8_t fileType = request[kOffFileType];
    if (opType == kOpPrepareUpgrade) {
        if (bytes::getLE16(request.data() + kOffSubMsgLength) != kUpgradeSubMsgSize ||
            request.size() < kHeadSize + kUpgradeSubMsgSize) {
            spdlog::error("CUDiskUpgrade loadUpgradeFile : submsg len check error");
            return;
        }
        const uint16_t index = bytes::getLE16(request.data() + kHeadSize);
        const uint8_t subType = request[kHeadSize + 2];
        if (index != request[kOffFileIndex] || subType != fileType || fileType > kUpgradeArchive) {
            spdlog::error("CUDiskUpgrade paramCheck failed!!!");
            return;
        }
        // \todo the copy and check of the chosen file come with the USB-disk upgrade.
        spdlog::info("CUDiskUpgrade: prepare file {} of type {}", index, fileType);
        return;
    }
    if (fileType != kFirmware && fileType != kUpgradeArchive) {
        spdlog::error("wrong upgrade fileType {}", fileType);
        return;
    }
    // \todo the run of the prepared file comes with the USB-disk upgrade.
    spdlog::info("CUDiskUpgrade: run {}", fileType == kFirmware ? "firmware" : "upgrade archive");
}

void CUDiskBackUpFile::onUDiskRequest(uint8_t opType, const std::vector<uint8_t>& request, uint16_t,
                                      const tagSInterface&) {
    if (opType != kOpImportBackup && opType != kOpExportBackup) {
        return;
    }
    const size_t typeAt = opType == kOpImportBackup ? kOffFileType : kToUDiskOffFileType;
    if (request.size() <= typeAt || request[typeAt] != kBackupFileType) {
        spdlog::error("file type is wrong");
        return;
    }
    // \todo the backup import and export come with the backup work.
    spdlog::info("CUDiskBackUpFile: {} backup", opType == kOpImportBackup ? "import" : "export");
}
