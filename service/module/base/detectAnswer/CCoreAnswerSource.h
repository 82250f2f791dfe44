#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the core answer blocks (0x0060, 0x0061, 0x0065, 0x0089) read from the device model, the
// boards, the output groups and the monitoring data. The device model installs its own source
// (setCoreAnswerSource); until then the answers are filled from the defaults below, which are
// what an empty device reports.
struct SNetworkState {
    static constexpr size_t kSize = 19;
    std::array<uint8_t, kSize> bytes{};  // link running, IP, netmask, gateway, MAC
};

struct SCurrentGroupSummary {
    bool threeD = false;
    bool hdr = false;
    std::array<uint8_t, 8> realTimeParams{};  // bytes 0, 1 and 4 are reported
    uint16_t brightness = 0;
    uint32_t colorTemperature = 0;          // bits 8-23 are reported
    std::array<uint8_t, 2> preciseColor{};  // byte 1 is reported
    std::array<uint8_t, 8> colorAdjust{};
    std::optional<std::array<uint8_t, 6>> firstLayerToFpga;  // source slot (2), type, 2 bytes, port
    std::optional<std::vector<uint8_t>> signalInfo;          // the input's signal record (>= 20 bytes)
};

struct SMonitoringSnapshot {
    uint32_t tempState = 0;
    bool poweredOnByPlugging = false;
    std::map<uint8_t, std::array<uint8_t, 8>> powerSupplies;  // by supply id: record bytes 0-7
    std::array<uint8_t, 8> mainBoardState{};
    std::vector<std::pair<uint16_t, uint16_t>> mainBoardDirData;
    std::vector<std::array<uint8_t, 5>> fans;
    std::map<uint8_t, std::pair<uint64_t, uint64_t>> specialFolders;  // kind: two sizes in bytes
    std::map<uint8_t, std::map<uint8_t, float>> powerTemps;           // supply: point: degrees
};

class ICoreAnswerSource {
  public:
    virtual ~ICoreAnswerSource() = default;

    virtual uint8_t getDeviceType() { return 0; }
    virtual uint8_t getOutputType() { return 0; }
    virtual uint32_t getRealTimeChangeFlag() { return 0; }
    virtual uint32_t getFunctionSwitchFlag() { return 0; }
    virtual bool isUDiskConnected(int disk) { return false; }
    // The packed function-support record (its 32-bit values at bytes 0, 5, 9, 13 and byte 21).
    virtual std::vector<uint8_t> getFunctionSupportFlag() { return std::vector<uint8_t>(32, 0); }
    virtual uint8_t getMaxOutputGroupCnt() { return 0; }
    virtual uint8_t getMaxLayerCnt() { return 0; }
    virtual uint16_t getAllOutputBoardMaxNetportCnt() { return 0; }
    virtual std::array<uint8_t, 32> getOutputPortCntInfo() { return {}; }
    virtual uint8_t getOutputGroupCount() { return 0; }
    // Of the first output group; empty without one.
    virtual std::optional<uint16_t> getFirstGroupMaxPresetCnt() { return std::nullopt; }
    virtual uint8_t getCurrentGroupLayerCount() { return 0; }
    virtual std::optional<SCurrentGroupSummary> getCurrentGroupSummary() { return std::nullopt; }
    // Login flag, account (32 bytes), password (16 bytes).
    virtual std::array<uint8_t, 49> getDeviceUserAccountPassword() { return {}; }
    virtual std::string getDeviceName() { return {}; }
    virtual std::array<uint8_t, 32> getSerialNum() { return {}; }
    virtual uint16_t getRkChipTemperature() { return 0; }
    virtual std::tm getCurrentTime();
    virtual uint8_t getDualMachineWorkMode() { return 0; }
    // The nine values of the first available back board; empty without one.
    virtual std::optional<std::array<uint16_t, 9>> getBackBoardCntAndSlot() { return std::nullopt; }
    virtual uint32_t getDevicesWorkStatusBits() { return 0; }
    virtual std::array<uint8_t, 32> getDeviceNetWork() { return {}; }
    // False when a read failed; the state holds what was read up to then.
    virtual bool getNetworkState(const std::string& ifname, SNetworkState& state);
    virtual SMonitoringSnapshot getMonitoringSnapshot() { return {}; }
};

std::shared_ptr<ICoreAnswerSource> coreAnswerSource();
void setCoreAnswerSource(std::shared_ptr<ICoreAnswerSource> source);
