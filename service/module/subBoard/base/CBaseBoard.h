#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "module/base/simulator/CAbstractSimulator.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "module/subBoard/chip/CChipSimulator.h"

// What every board model has: where it sits, what it is, whether it is valid and ready, and the
// models of its programmable chips. Chips of one type are numbered in ascending all-chip index
// order. No lock of its own: chips, flags and counters change on the data-manager thread.
class CBaseBoard : public CAbstractSimulator {
  public:
    using ChipMap = std::map<tagSBoardAndSlotChip, CChipSimulator*>;

    CBaseBoard(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid);
    ~CBaseBoard() override;
    CBaseBoard(const CBaseBoard&) = delete;
    CBaseBoard& operator=(const CBaseBoard&) = delete;

    std::string name() override { return "BASE_BOARD_SIMULATOR"; }
    void parse(std::shared_ptr<SFrameWrapper> frame) override {}
    virtual void createFromJson() {}
    virtual bool isReady() { return m_ready; }
    virtual bool startDone() { return true; }
    virtual bool isFpgaInternalPhyLinked() { return true; }
    virtual void pullOut() { m_ready = false; }

    virtual std::optional<tagSBoardTempChipInfo> GetChipTempInfo(SAllChipIdx idx);
    virtual std::optional<tagSBoardTempChipInfo> GetChipTempInfo(EBoardChipType type, SSameTypeChipIdx idx);
    virtual std::vector<tagSBoardTempChipInfo> GetChipTempInfoInfos(bool onlyValid);
    virtual std::optional<tagSEachFpgaVersion> GetChipVersionInfo(SAllChipIdx idx, bool onlyValid);
    virtual std::optional<tagSEachFpgaVersion> GetChipVersionInfo(EBoardChipType type, SSameTypeChipIdx idx,
                                                                  bool onlyValid);
    virtual std::vector<tagSEachFpgaVersion> GetChipVersionInfos(bool onlyValid);
    virtual CChipSimulator* GetChipSimluator(SAllChipIdx idx);
    virtual CChipSimulator* GetChipSimluator(EBoardChipType type, SSameTypeChipIdx idx);
    virtual ChipMap getChipSimluators();
    virtual void ClearChipUpgradeFlag(EBoardChipType type, SSameTypeChipIdx idx);
    virtual std::map<EBoardChipType, std::vector<CChipSimulator*>> getetChipSimluatorsMap();
    virtual EBoardSET GetBoardSet() { return m_boardSet; }
    virtual bool isBoardValid() { return m_valid != 0; }

    // Identity and state.
    void SetBoardKey(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid);
    bool SetBoardValid(uint8_t valid);
    uint16_t GetSlot() const { return m_slot; }
    uint16_t GetSlotToFPGA() const { return m_slotToFpga; }
    ESubBoardID GetBoardType() const { return m_boardType; }
    SBoard getBoardKey() const { return SBoard(m_slot, m_boardType); }
    bool isBoardAvailable() { return isBoardValid(); }
    bool isSlotMatch() const { return m_slotMatch != 0; }
    void setSlotMatch(bool match) { m_slotMatch = match ? 1 : 0; }

    // Chip models.
    void InitChipSimulators(const std::map<SAllChipIdx, EBoardChipType>& chips);
    bool AddChipSimulator(SAllChipIdx idx, EBoardChipType type, bool withVersion);
    std::pair<EBoardChipType, SSameTypeChipIdx> getSameTypeChipIdx(SAllChipIdx idx);
    SAllChipIdx getAllChipIdx(EBoardChipType type, SSameTypeChipIdx idx);
    EBoardChipType GetChipTypeByChipIdx(SAllChipIdx idx);
    // True while any chip of the board is in its upgrade CRC check.
    bool anyChipInUpgradeCheck() const;

    // Temperatures and versions.
    bool UpdateChipTempInfo(tagSBoardTempChipInfo reading);
    bool UpdateChipVersionInfo(tagSEachFpgaVersion version);

    void logNetportLinkInfo(bool linked);

    // Change flags collected since the last hot-plug message.
    SubBoardChangeFlags boardInfoChangeFlag;

  protected:
    static CChipSimulator* newChip(CBaseBoard* board, const tagSBoardAndSlotChip& key, bool withVersion);
    void chipSimulatorSort();
    void deleteChips();

    uint16_t m_slot;
    uint16_t m_slotToFpga = 0;
    ESubBoardID m_boardType;
    EBoardSET m_boardSet;
    // Read by the message and output threads while the data-manager thread applies status reports.
    std::atomic<uint32_t> m_valid;
    uint32_t m_slotMatch = 0;
    ChipMap m_chipsSimluatorMap;
    int32_t m_errorFrameCnt = 0;
    int32_t m_linkReportCnt = 0;
    std::map<SAllChipIdx, uint8_t> m_chipLinkMap;
    bool m_ready = false;
};
