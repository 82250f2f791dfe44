#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CBasicData.h"
#include "module/subBoard/IO/CIOBoardSimluator.h"
#include "module/subBoard/backBoard/CBackBoardFanSimulator.h"
#include "module/subBoard/fanBoard/CFanInterfaceMng.h"

class COutputGroup;
class COutputGroupManger;

// Payload of the chip-0 status record of the back plane.
struct SF2ABP_EXTBoardA7ChipInfo {
    static constexpr size_t kSize = 359;
    static constexpr size_t kBackupMaskOffset = 3;
    static constexpr size_t kGenlockFieldOffset = 6;
    static constexpr size_t kGenlockFlagsOffset = 8;
    static constexpr size_t kGenlockPeriodOffset = 9;
    static constexpr size_t kFreqMultOffset = 27;
    static constexpr size_t kOdckOffset = 38;
    static constexpr size_t kOgSyncFirstOffset = 46;
    static constexpr size_t kOgSyncFirstSize = 64;
    static constexpr size_t kAutoBrightOffset = 118;
    static constexpr size_t kSwitchFan0Offset = 198;
    static constexpr size_t kBoardTemp1Offset = 206;
    static constexpr size_t kFrontFan0SpeedOffset = 225;
    static constexpr size_t kFrontFan1SpeedOffset = 233;
    static constexpr size_t kBoardTemp2Offset = 238;
    static constexpr size_t kSwitchFan1Offset = 252;
    static constexpr size_t kFrontFan2SpeedOffset = 260;
    static constexpr size_t kFrontFan3SpeedOffset = 264;
    static constexpr size_t kOgSyncLastOffset = 320;
    static constexpr size_t kOgSyncLastSize = 16;
    std::array<uint8_t, kSize> bytes{};
};

// Payload of the chip-1 status record of the back plane.
struct SF2ABP_EXTBoardAX032ChipInfo {
    static constexpr size_t kSize = 664;
    static constexpr size_t kAudioLayoutOffset = 11;
    static constexpr size_t kEnvTemp1Offset = 22;
    static constexpr size_t kEnvTemp2Offset = 24;
    std::array<uint8_t, kSize> bytes{};
};

// External sync information of the output groups (80 bytes: one 32-bit value per group index).
struct BP_EXTBoardOgSyncInfo {
    static constexpr size_t kSize = 80;
    static constexpr size_t kGroups = 20;
    std::array<uint8_t, kSize> bytes{};
    uint32_t group(size_t g) const { return g < kGroups ? bytes::getLE32(bytes.data() + 4 * g) : 0; }
};

struct SF2AAutoBright {
    uint8_t enable = 0;
    uint8_t value = 0;
};

// Audio module layout of the chassis.
struct SAudioModuleInfo {
    uint8_t moduleCnt = 0;
    uint8_t variant = 0;
};

// The chassis back plane: genlock, the output boards' backup state, output-group sync,
// automatic brightness and frequency multiplication, board temperatures, the audio module
// layout, the back-plane fans and the serdes parameter image.
class CBackBoardSimulator : public CIOBoardSimluator,
                            public CFanInterfaceMng<backBoardFans::CBackBoardFanSimulator> {
  public:
    using Fan = backBoardFans::CBackBoardFanSimulator;
    using FactoryFans = std::map<uint8_t, std::pair<EFanType, uint8_t>>;

    static constexpr size_t kBoardCntAndSlotValues = 9;
    static constexpr uint8_t kAllFans = 255;
    static constexpr uint16_t kRawSensorAbsent = 0x7FFF;
    static constexpr uint32_t kGenlockClockHz = 125000000;
    static constexpr size_t kSerdesFlashSize = 2560;
    static constexpr size_t kSerdesReadPiece = 1024;
    static constexpr int32_t kSerdesReadIntervalMs = 3;
    static constexpr uint8_t kRefreshEvery = 4;
    static constexpr std::chrono::seconds kAutoSpeedPeriod{20};

    CBackBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                        CDeviceSimulator* owner);
    ~CBackBoardSimulator() override;

    std::string name() override { return "BACK_BOARD_SIMULATOR"; }
    bool startDone() override;
    EBoardSET GetBoardSet() override { return EBoardSET_BackBoard; }
    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;
    ChipsByLink getChipSimulators(BetweenArmAndFpga1 kind) override;
    void updateChips(const F2A::tagSBoardInfo& record) override {}
    bool updateTemperature(const F2A::tagSBoardInfo& record) override;
    bool updateBoardVersion(const F2A::tagSBoardInfo& record) override;
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo& record) override;
    void updateAllPortIdx() override {}

    virtual FactoryFans getFansFactorySettings();
    virtual std::vector<uint8_t> getChipIdxToFpga(uint8_t boardType, uint8_t portIdx);
    void fanInterfaceAssemble() override;
    virtual void autoBrightRefresh();
    virtual void UpdateAutoFreqMultInfo();

    std::array<uint16_t, kBoardCntAndSlotValues> getBoardCntAndSlot() const { return m_boardCntAndSlot; }
    std::array<uint16_t, 5> getChannelInfo() const { return m_channelInfo; }
    uint8_t getOdckChip() const { return m_odckChip; }
    SF2ABP_EXTBoardA7ChipInfo getA7ChipInfo() const { return m_a7ChipInfo; }
    SF2ABP_EXTBoardAX032ChipInfo getAX032ChipInfo() const { return m_ax032ChipInfo; }
    tagSGenlockInfo getGenlockInfo() const { return m_genlock; }
    SAudioModuleInfo getAudioModuleInfo() const { return m_audioModule; }
    static bool temperatureFpga2Rk(uint16_t raw, float& out);
    static tagSGenlockInfo genlockFromPayload(const uint8_t* payload);
    float GetMaxTempOfBoard();

    // Serdes parameter image.
    bool setSerdesParams(const std::vector<uint8_t>& image);
    std::vector<uint8_t> getSerdesParams() const;
    void readSerdesParamsFormFlash();

    // Fans.
    Fan* GetFanByFansInterface(EFanType type, uint8_t idx);
    std::vector<Fan*> GetFansInfo();
    std::vector<Fan*> GetBackBoardFansInfoPtr();
    bool SetFanWorkMode(uint8_t idx, EFanClientWorkMode mode);
    uint8_t GetSettingMode();
    uint8_t getFanCnt();
    std::vector<uint8_t> GetFanCtrl2FpgaData();
    std::vector<uint8_t> GetFanHeartBeatData();
    void sendFanCtrlInfo2Fpga();
    void sendFanHeartBeat();
    void fanInfoRefrerah();
    bool updataFanInfo(const F2A::tagSBoardInfo& record);
    bool AutoSetFanCtrlSpeed();
    bool autoSetFanSpeed();
    bool updateSwitchBoardFans();
    bool updateFrontChamberFans();
    void SetFanCtrl2FpgaData();
    // The six-fan control frame the back plane takes on every model but the smallest.
    std::vector<uint8_t> buildSixFanFrame();
    static uint8_t& refreshCounter();

  protected:
    // Chassis-wide services the back board reaches through the device model.
    // Output boards in output slot index n < bits run as backup when bit n of the mask is set.
    virtual void applyOutputBackupMask(uint32_t mask, size_t bits);
    // Automatic frequency-multiplication byte and brightness entry of output group g, from the
    // last status block.
    virtual uint8_t autoFreqMultByte(size_t g) const;
    virtual SF2AAutoBright autoBrightEntry(size_t g) const;
    virtual bool storeGenlock(const tagSGenlockInfo& genlock);
    virtual void handOgSyncInfo(const BP_EXTBoardOgSyncInfo& info);
    virtual void storeAudioModuleInfo(const SAudioModuleInfo& info);
    virtual uint8_t maxOutputGroupCnt() const;
    virtual EDeviceID runningModel() const;
    // Input and output boards whose chip temperatures drive the back-plane fans.
    virtual std::vector<CSubBoardSimulator*> ioBoardsForTemperature();
    virtual COutputGroupManger* outputGroupManager();
    virtual void publishAutoFreqMultChange(uint8_t group);
    // Sends the group's own brightness back to the FPGA when automatic brightness ends.
    virtual void sendGroupBrightness(const std::shared_ptr<COutputGroup>& group);
    void pushFanInfo();
    std::vector<uint8_t> fanFrameHeader(uint8_t byte7, uint8_t subCmd, uint8_t byte18, uint8_t entries) const;

    std::array<uint16_t, kBoardCntAndSlotValues> m_boardCntAndSlot{};
    std::array<uint16_t, 5> m_channelInfo{};
    SF2ABP_EXTBoardA7ChipInfo m_a7ChipInfo;
    SF2ABP_EXTBoardAX032ChipInfo m_ax032ChipInfo;
    uint8_t m_odckChip = 0;
    std::vector<uint8_t> m_serdesParams;
    mutable std::mutex m_serdesMutex;
    std::vector<SF2AAutoBright> m_autoBright;
    tagSGenlockInfo m_genlock;
    SAudioModuleInfo m_audioModule;

    uint8_t m_fanCnt = 0;
    uint8_t m_settingMode = 0;
    std::chrono::steady_clock::time_point m_lastAutoSpeedTime;
    std::recursive_mutex m_fanMutex;
};
