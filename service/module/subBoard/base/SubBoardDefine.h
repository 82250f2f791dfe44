#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "runtime/common/TypedIndex.h"

// Board identifier byte the FPGA reports in every board-status record. Any byte value may arrive;
// the named ones are those the board bases treat specially.
enum ESubBoardID : uint8_t {
    ESubBoardID_None = 0,
    ESubBoardID_ExemptFromSlotLimit = 22,
    ESubBoardID_IpInput = 36,
    ESubBoardID_MainBoard = 240,
    ESubBoardID_BackBoard = 241,
    ESubBoardID_FrontPanel = 248,
    ESubBoardID_CentralControl = 250,
    ESubBoardID_FanCtrlBoard = 251,
    ESubBoardID_FrontLight = 252,
    ESubBoardID_Any = 0xFF,
};

// Family of a board model.
enum EBoardSET : uint8_t {
    EBoardSET_None = 0,
    EBoardSET_MainBoard = 1,
    EBoardSET_BackBoard = 2,
    EBoardSET_FrontPanel = 3,
    EBoardSET_Input = 4,
    EBoardSET_Output = 5,
    EBoardSET_Preview = 6,
    EBoardSET_InputOrOutput = 10,
    EBoardSET_CentralControl = 11,
    EBoardSET_FanBoard = 12,
    EBoardSET_FrontLight = 13,
};

enum EBoardChipType : uint8_t {
    EBoardChipType_None = 0,
    EBoardChipType_FPGA = 1,
    EBoardChipType_ARM = 2,
    EBoardChipType_RK = 3,
    // Further chips of the back board (its two temperature sensors).
    EBoardChipType_BackBoardOther = 4,
};

// Key of a board model: slot, then board type.
struct SBoard {
    uint16_t slot = 0;
    ESubBoardID boardType = ESubBoardID_None;

    SBoard() = default;
    SBoard(uint16_t s, ESubBoardID t) : slot(s), boardType(t) {}
    bool operator<(const SBoard& o) const {
        return std::tie(slot, boardType) < std::tie(o.slot, o.boardType);
    }
    bool operator==(const SBoard& o) const { return slot == o.slot && boardType == o.boardType; }
    bool operator!=(const SBoard& o) const { return !(*this == o); }
    // "SBoard slot<slot> board<type>" for the logs.
    std::string debugStr() const {
        return "SBoard slot" + std::to_string(slot) + " board" + std::to_string(static_cast<int>(boardType));
    }
};

// Key of a chip on its board. Keys order by the all-chip index alone.
struct tagSBoardAndSlotChip {
    SAllChipIdx allChipIdx;
    SSameTypeChipIdx sameTypeChipIdx;
    EBoardChipType chipType = EBoardChipType_None;

    tagSBoardAndSlotChip() = default;
    tagSBoardAndSlotChip(SAllChipIdx a, SSameTypeChipIdx s, EBoardChipType t)
        : allChipIdx(a), sameTypeChipIdx(s), chipType(t) {}
    bool operator<(const tagSBoardAndSlotChip& o) const { return allChipIdx < o.allChipIdx; }
    bool operator==(const tagSBoardAndSlotChip& o) const { return allChipIdx == o.allChipIdx; }
};

// What changed on a board since its last hot-plug message. Board types add values of their own.
enum ESubBoardChangeFlag : uint8_t {
    ESubBoardChangeFlag_Version = 0,
    ESubBoardChangeFlag_VersionRecord = 1,
    VIDEO_INFO = 2,
    VIDEO_INFO_SIZE = 6,
    ESubBoardChangeFlag_Genlock = 10,
    ESubBoardChangeFlag_PullOut = 13,
    ESubBoardChangeFlag_Started = 14,
    ESubBoardChangeFlag_InputAudio = 15,
};
using SubBoardChangeFlags = std::set<ESubBoardChangeFlag>;

// Error codes a slot card can carry (0 is never stored).
enum EBoardErrorCode : uint8_t {
    EBoardErrorCode_None = 0,
    EBoardErrorCode_SlotMismatch = 1,
    EBoardErrorCode_BoardCondition = 2,
    EBoardErrorCode_SlotLimited = 5,
    EBoardErrorCode_VersionMissing = 6,
    EBoardErrorCode_LinkDown = 7,
    EBoardErrorCode_Starting = 8,
};

// Result of matching a firmware pack to a chip.
enum EUnpackStatus : uint8_t {
    E_UnpackSuccess = 0,
    E_ProgramTypeMisMatch = 3,
    E_DataLengthMisMatch = 4,
    E_PCBVersionError = 6,
};

// Video port type byte of the FPGA.
enum EVideoPortType : uint8_t {
    EVideoPortType_None = 0,
};

// Link between the ARM side and the FPGA chips of a board.
enum BetweenArmAndFpga1 : uint8_t {
    BetweenArmAndFpga1_Arm = 2,
    BetweenArmAndFpga1_BackBoard97 = 97,
    BetweenArmAndFpga1_BackBoard101 = 101,
    BetweenArmAndFpga1_OutputBoards = 102,
};

enum EBoardTag : uint8_t {
    EBoardTag_None = 0,
};

// Fixed slots of the chassis boards.
constexpr uint16_t kMainBoardSlot = 240;
constexpr uint16_t kBackBoardSlot = 241;
constexpr uint16_t kFrontPanelSlot = 248;
constexpr uint16_t kFrontLightSlot = 252;
constexpr uint16_t kFirstIoSlot = 0x1000;
// Wildcards of the board lookups.
constexpr uint16_t kAnySlot = 0xFFFF;
