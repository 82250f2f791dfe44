#include <mutex>

#include <spdlog/spdlog.h>

#include "models/TolvaneService/module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/CSubBoardFactory.h"

namespace Sorrine {

// The smallest chassis: one back-plane FPGA and its own status block layout, and back-plane fans
// of their own kind reported in a separate record.
class CBackBoardSimulator : public Tolvane::CBackBoardSimulator {
  public:
    static constexpr size_t kStatusSize = 699;
    static constexpr size_t kBackupOffset = 338;
    static constexpr size_t kBackupBits = 15;
    static constexpr size_t kGenlockOffset = 598;
    static constexpr size_t kFreqMultOffset = 605;
    static constexpr size_t kOdckOffset = 610;
    static constexpr size_t kSyncOffset = 612;
    static constexpr size_t kSyncSize = 40;
    static constexpr size_t kAutoBrightOffset = 652;
    static constexpr size_t kTempOffset = 672;
    static constexpr uint8_t kTempChip = 4;
    static constexpr uint8_t kFanChip = 3;
    static constexpr int kAssertLine = 1;

    CBackBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                        CDeviceSimulator* owner)
        : Tolvane::CBackBoardSimulator(slot, type, family, valid, owner) {
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA},
                            {SAllChipIdx(1), EBoardChipType_FPGA},
                            {SAllChipIdx(3), EBoardChipType_ARM},
                            {SAllChipIdx(kTempChip), EBoardChipType_BackBoardOther}});
        if (CChipSimulator* chip = GetChipSimluator(SAllChipIdx(kTempChip))) {
            tagSEachFpgaVersion v = tagSEachFpgaVersion::empty();
            v.chipType = EBoardChipType_BackBoardOther;
            v.allChipIdx = kTempChip;
            v.version16 = 2;
            v.pcbVersion = 2;
            v.majorVersion = 1;
            v.minorVersion = 1;
            chip->SetChipVersionInfo(v);
            tagSBoardTempChipInfo t;
            t.chipType = EBoardChipType_BackBoardOther;
            t.allChipIdx = kTempChip;
            t.flags = tagSBoardTempChipInfo::kFlagValid | tagSBoardTempChipInfo::kFlagNotPositive;
            // The start value is not a reading: it stays out of the chip's temperature history.
            *chip->GetChipTempInfo() = t;
        }
        spdlog::info("Sorrine::CBackBoardSimulator constructed");
    }

    std::vector<uint8_t> getChipIdxToFpga(uint8_t, uint8_t) override { return {0}; }

    bool updateTemperature(const F2A::tagSBoardInfo& record) override {
        CSubBoardSimulator::updateTemperature(record);
        if (record.boardType() != ESubBoardID_BackBoard || !(record.chipIdx() == 0) || !record.present()) {
            return false;
        }
        const auto t =
            static_cast<int16_t>(static_cast<int32_t>(static_cast<int16_t>(record.le16(kTempOffset))) * 100);
        tagSBoardTempChipInfo reading;
        reading.chipType = EBoardChipType_BackBoardOther;
        reading.allChipIdx = kTempChip;
        reading.flags = t > 0 ? tagSBoardTempChipInfo::kFlagValid
                              : (tagSBoardTempChipInfo::kFlagValid | tagSBoardTempChipInfo::kFlagNotPositive);
        reading.temperature = static_cast<uint16_t>(std::abs(static_cast<int32_t>(t)));
        reading.sameTypeChipIdx = getSameTypeChipIdx(SAllChipIdx(kTempChip)).second.getValue();
        UpdateChipTempInfo(reading);
        return false;
    }

    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo& record) override {
        SubBoardChangeFlags flags;
        m_boardCntAndSlot[0] = 0;
        m_boardCntAndSlot[1] = outputSlotCount();
        m_boardCntAndSlot[2] = 0;
        m_boardCntAndSlot[3] = 4096;
        m_boardCntAndSlot[4] = 4110;
        m_boardCntAndSlot[5] = 4102;
        m_boardCntAndSlot[6] = 4110;
        m_boardCntAndSlot[8] = 0;
        if (record.boardType() != ESubBoardID_BackBoard) {
            return flags;
        }
        const size_t statusLen = record.len() == F2A::tagSBoardInfo::kCommonSize ? 0 : record.videoInfoLen();
        const uint8_t chip = record.chipIdx().getValue();
        if (chip == 0) {
            if (statusLen < kStatusSize || !record.has(32, kStatusSize)) {
                spdlog::error("ASSERT_PRINTF: {} {}:{}", "",
                              "models/SorrineService/module/subBoard/backBoard/BackBoardSimulator",
                              kAssertLine);
                return flags;
            }
            const tagSGenlockInfo genlock = genlockFromPayload(record.data + kGenlockOffset - 6);
            if (storeGenlock(genlock)) {
                flags.insert(ESubBoardChangeFlag_Genlock);
            }
            m_genlock = genlock;
            m_odckChip = record.u8(kOdckOffset);
            {
                std::lock_guard<std::mutex> lock(m_blockMutex);
                m_block.assign(record.data, record.data + 32 + kStatusSize);
            }
            applyOutputBackupMask(record.le16(kBackupOffset), kBackupBits);
            BP_EXTBoardOgSyncInfo sync;
            std::copy(record.data + kSyncOffset, record.data + kSyncOffset + kSyncSize, sync.bytes.begin());
            handOgSyncInfo(sync);
            UpdateAutoFreqMultInfo();
            fanInfoRefrerah();
            autoBrightRefresh();
        } else if (chip == kFanChip) {
            updataFanInfo(record);
        }
        return flags;
    }

  protected:
    uint8_t blockByte(size_t offset) const {
        std::lock_guard<std::mutex> lock(m_blockMutex);
        return offset < m_block.size() ? m_block[offset] : 0;
    }
    uint8_t autoFreqMultByte(size_t g) const override { return blockByte(kFreqMultOffset + g); }
    SF2AAutoBright autoBrightEntry(size_t g) const override {
        return SF2AAutoBright{blockByte(kAutoBrightOffset + 2 * g), blockByte(kAutoBrightOffset + 2 * g + 1)};
    }

  private:
    uint16_t outputSlotCount() const;

    mutable std::mutex m_blockMutex;
    std::vector<uint8_t> m_block;
};

uint16_t CBackBoardSimulator::outputSlotCount() const {
    constexpr uint16_t kOwnOutputSlots = 5;
    CDeviceSlotConfig* cfg = slotConfig();
    return cfg != nullptr ? static_cast<uint16_t>(cfg->GetOutputSlots().size()) : kOwnOutputSlots;
}

static CSubBoardFactory::Register<CBackBoardSimulator> registerCBackBoardSimulator0(EDeviceID_Sorrine,
                                                                                    ESubBoardID_BackBoard,
                                                                                    EBoardSET_BackBoard);

}  // namespace Sorrine
