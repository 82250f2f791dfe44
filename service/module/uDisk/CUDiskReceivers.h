#pragma once

#include "module/uDisk/CUDiskMng.h"

// Offsets of a USB-disk-to-device request the receivers read.
namespace uDiskRequest {
constexpr size_t kOffFileType = 0;
constexpr size_t kOffFileIndex = 2;
constexpr size_t kOffSubMsgLength = 4;
constexpr size_t kHeadSize = 24;
// Operation 0 carries the file index again and the file type.
constexpr size_t kUpgradeSubMsgSize = 3;
constexpr size_t kToUDiskOffFileType = 2;
}  // namespace uDiskRequest

// Upgrades from a USB disk: operation 0 prepares the chosen file, 1 runs it.
class CUDiskUpgrade : public IUDiskReceiver {
  public:
    void onUDiskRequest(uint8_t opType, const std::vector<uint8_t>& request, uint16_t cmdId,
                        const tagSInterface& iface) override;
};

// Parameter backups to and from a USB disk: operation 2 imports, 3 exports.
class CUDiskBackUpFile : public IUDiskReceiver {
  public:
    static constexpr uint8_t kBackupFileType = 2;
    void onUDiskRequest(uint8_t opType, const std::vector<uint8_t>& request, uint16_t cmdId,
                        const tagSInterface& iface) override;
};
