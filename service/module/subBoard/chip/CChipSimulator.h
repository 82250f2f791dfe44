#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/base/upgrade/FirmwarePack.h"
#include "module/subBoard/base/SubBoardDefine.h"

class CBaseBoard;

// One temperature reading of a chip (17 bytes on the wire).
struct tagSBoardTempChipInfo {
    static constexpr size_t kWireSize = 17;
    static constexpr uint8_t kFlagValid = 0x01;
    static constexpr uint8_t kFlagNotPositive = 0x02;

    uint8_t chipType = 0;
    uint8_t allChipIdx = 0;
    uint8_t flags = 0;
    uint8_t flags2 = 0;
    // Hundredths of a degree Celsius.
    uint16_t temperature = 0;
    uint8_t data[10] = {};
    uint8_t sameTypeChipIdx = 0;

    void toBytes(uint8_t* out) const;
};

// One chip's version record (29 bytes and a text).
struct tagSEachFpgaVersion {
    static constexpr size_t kWireSize = 29;

    uint8_t chipType = 0;         // 0
    uint8_t allChipIdx = 0;       // 1
    uint8_t sameTypeChipIdx = 0;  // 2
    uint8_t statusFlags = 0;      // 3: bit 0 the chip's CRC check succeeded
    uint8_t flag = 0;             // 4
    uint16_t version16 = 0;       // 5
    uint8_t pcbVersion = 0;       // 7
    uint8_t majorVersion = 0;     // 8
    uint8_t minorVersion = 0;     // 9
    uint16_t field10 = 0;         // 10
    uint32_t length = 0;          // 12
    uint8_t lengthRemainder = 0;  // 16
    uint32_t versionAddress = 0;  // 17
    uint16_t version21 = 0;       // 21
    uint8_t reserved[5] = {};     // 23..27
    uint8_t valid = 0;            // 28
    std::string text;             // 29 onward

    // Every field except the length remainder byte.
    bool operator==(const tagSEachFpgaVersion& o) const;
    bool operator!=(const tagSEachFpgaVersion& o) const { return !(*this == o); }
    // A record has content when one of the fields the FPGA fills is not zero.
    bool hasContent() const;
    // The 29 fixed bytes, little-endian.
    void toBytes(uint8_t* out) const;
    // An empty record: all zero, valid 1.
    static tagSEachFpgaVersion empty();
};

using FirmwarePackStatus = std::pair<EUnpackStatus, tagSFirmwarePack*>;

// Model of one programmable chip of a board: its filtered temperature, its version record and the
// packs of the loaded upgrade package that fit it. No lock of its own; the board serialises access.
class CChipSimulator {
  public:
    static constexpr uint16_t kTempIgnoreDelta = 50;
    static constexpr uint64_t kTempWindowSize = 5;
    static constexpr uint16_t kTempAnomalyThreshold = 1000;
    static constexpr uint8_t kTempAnomalyLimit = 5;

    CChipSimulator(CBaseBoard* board, const tagSBoardAndSlotChip& key, bool withVersion);
    virtual ~CChipSimulator();
    CChipSimulator(const CChipSimulator&) = delete;
    CChipSimulator& operator=(const CChipSimulator&) = delete;

    virtual bool SetChipTempInfo(tagSBoardTempChipInfo reading);
    virtual bool SetChipVersionInfo(const tagSEachFpgaVersion& version);
    virtual void SetChipFirmwarePackStatus(EUnpackStatus status, tagSFirmwarePack* pack);
    virtual void InitChipFirmwarePackStatus();
    virtual std::vector<FirmwarePackStatus> GetFirmwareStatus() const;

    const tagSBoardTempChipInfo* GetChipTempInfo() const { return m_tempInfo.get(); }
    tagSBoardTempChipInfo* GetChipTempInfo() { return m_tempInfo.get(); }
    const tagSEachFpgaVersion* GetChipVersionInfo() const { return m_versionInfo.get(); }
    tagSEachFpgaVersion* GetChipVersionInfo() { return m_versionInfo.get(); }

    tagSBoardAndSlotChip getChipKey() const { return m_key; }
    // Writes the key into the chip and its records.
    void setChipKey(const tagSBoardAndSlotChip& key);
    CBaseBoard* getBoard() const { return m_board; }

    void setUpgradeCheckCrcIng(bool checking);
    bool getUpgradeCheckCrcIng() const { return m_upgradeCheckCrcIng.load(); }

  protected:
    uint16_t temperaturesFilter(const tagSBoardTempChipInfo& reading, const tagSBoardAndSlotChip& key);

    CBaseBoard* m_board;
    tagSBoardAndSlotChip m_key;
    std::unique_ptr<tagSBoardTempChipInfo> m_tempInfo;
    std::unique_ptr<tagSEachFpgaVersion> m_versionInfo;
    std::atomic<bool> m_upgradeCheckCrcIng{false};
    std::vector<FirmwarePackStatus> m_firmwarePacks;
    std::vector<FirmwarePackStatus> m_failedPack;

    std::map<uint8_t, std::deque<uint16_t>> m_tempHistory;
    std::map<uint8_t, uint8_t> m_tempAnomalyCnt;
    uint64_t m_windowSize;
    uint16_t m_anomalyThreshold;
    uint8_t m_anomalyLimit;
};

class CChipSimulatorFPGA : public CChipSimulator {
  public:
    using CChipSimulator::CChipSimulator;
};
class CChipSimulatorARM : public CChipSimulator {
  public:
    using CChipSimulator::CChipSimulator;
};
class CChipSimulatorRK : public CChipSimulator {
  public:
    using CChipSimulator::CChipSimulator;
};
