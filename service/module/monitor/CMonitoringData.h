#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class ISubBoardDirectory;

// The special folders whose space the monitoring reports.
enum EMonitorFileType : uint8_t {
    EMonitorFileType_BackgroundImage = 1,
    EMonitorFileType_ManualBackup = 2,
    EMonitorFileType_OsdPicture = 5,
};

// Space used and left of one special folder, in bytes.
struct tagSSpecialFileMonitoring {
    uint64_t usedSize = 0;
    uint64_t limitSize = 0;
    uint64_t remainSize = 0;
};

// The device's monitoring figures: here the storage used by the special folders.
class CMonitoringData {
  public:
    static constexpr uint64_t kBackgroundQuota = 209715200;     // 200 MiB
    static constexpr uint64_t kManualBackupQuota = 4294967296;  // 4 GiB
    static constexpr uint64_t kOsdPicQuota = 209715200;         // 200 MiB

    // The device model whose output groups and store folder are counted.
    explicit CMonitoringData(ISubBoardDirectory* device);

    // Recount one special folder.
    void updateBackgroundStorageSize();
    void updateManualBackupStorageSize();
    void updateOsdPicStorageSize();

    std::map<EMonitorFileType, tagSSpecialFileMonitoring> getSpecialFileMonitoringState() const;

    // Folder of an output group's parameters, and what of it each count takes.
    static std::string outputGroupDir(const std::string& storeDir, uint8_t groupId);
    // Source pictures of the group's background images: "bkg/<image>/src".
    static uint64_t backgroundImageFileSize(const std::string& groupDir);
    // Source pictures of the group's picture overlays: "osd/pic/<overlay>/src".
    static uint64_t osdImageFileSize(const std::string& groupDir);

  private:
    void setSpecialFile(EMonitorFileType type, uint64_t used, uint64_t limit);
    template <class F>
    uint64_t sumOverGroups(F&& perGroup) const;

    ISubBoardDirectory* m_device;
    mutable std::mutex m_mutex;
    std::map<EMonitorFileType, tagSSpecialFileMonitoring> m_specialFiles;
};
