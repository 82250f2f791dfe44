#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "module/base/upgrade/FirmwarePack.h"

class CUpgradeManager;

// State of the upgrade package and of the chips being upgraded, as the upgrade answers read it.
// The package handling (unpacking, USB-disk copy) fills it as it is built.
class CUpgradeFileProcess {
  public:
    using UpgradeMap = std::map<SRkUpgradeProcessor, tagSUpgradeProcess>;

    // The upgrade manager whose started flag this reports (null: the service's).
    explicit CUpgradeFileProcess(CUpgradeManager* manager = nullptr) : m_manager(manager) {}

    uint8_t getUnPackStatus() const { return m_unpackStatus.load(); }
    void setUnPackStatus(uint8_t status) { m_unpackStatus = status; }
    bool getIsUpgrading() const;
    // 24 bits: an 8-bit value in bits 16 to 23 over a 16-bit value.
    uint32_t getTypeError() const { return m_typeError.load(); }
    void setTypeError(uint32_t value) { m_typeError = value & 0xFFFFFFu; }
    uint32_t getRemainSeconds() const { return m_remainSeconds.load(); }
    void setRemainSeconds(uint32_t seconds) { m_remainSeconds = seconds; }
    bool getUDiskExitFlag() const { return m_uDiskConnected.load(); }
    void setUDiskExitFlag(bool connected) { m_uDiskConnected = connected; }
    bool getUpgradeFileExist() const { return m_upgradeFileExist.load(); }
    void setUpgradeFileExist(bool exist) { m_upgradeFileExist = exist; }
    uint8_t GetCopyFinishFlag() const { return m_copyFinish.load(); }
    void setCopyFinishFlag(uint8_t flag) { m_copyFinish = flag; }

    // A copy of the per-chip upgrade status, taken under the object's lock.
    UpgradeMap getUpgrade() const;
    void setUpgradeStatus(const SRkUpgradeProcessor& target, const tagSUpgradeProcess& status);
    void clearUpgradeStatus();

    // ---- upgrades chosen from a USB disk ----
    static constexpr const char* kSystemImageDir = "/data/local/frontBoardImageUpgrade";
    static constexpr const char* kSystemImageFile = "/data/local/frontBoardImageUpgrade/RkImg.zip";
    // Back to no progress: no time left, unpack status unknown, nothing selected.
    void init();
    // The files the USB-disk scan found: upgrade packages and system images.
    void setUDiskFileLists(std::vector<std::string> packages, std::vector<std::string> images);
    // Takes the index-th file of the package list (kind 0) or the system-image list (other kinds);
    // false when the index is outside the list or the device is busy importing.
    bool SelectUpgradePath(uint16_t index, int kind);
    std::string getSelectedPath() const;
    // Hands the system image to the platform's update service, which installs it and reboots.
    // Only an image that exists and is a zip archive, in a folder others cannot write, is handed
    // over: the update service runs whatever image it is given.
    bool SystemImgUpgrade();

  private:
    CUpgradeManager* m_manager;
    std::vector<std::string> m_packageFiles;
    std::vector<std::string> m_imageFiles;
    std::string m_selectedPath;
    mutable std::mutex m_mutex;
    UpgradeMap m_upgrade;
    std::atomic<uint8_t> m_unpackStatus{0};
    std::atomic<uint32_t> m_typeError{0};
    std::atomic<uint32_t> m_remainSeconds{0};
    std::atomic<bool> m_uDiskConnected{false};
    std::atomic<bool> m_upgradeFileExist{false};
    std::atomic<uint8_t> m_copyFinish{0};
};
