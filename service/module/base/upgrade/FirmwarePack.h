#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "module/subBoard/base/SubBoardDefine.h"

// Chip kind code of a block in a sub-board upgrade package.
enum EFirmwareBlockChipType : uint8_t {
    EFirmwareBlockChipType_Arm0 = 0,
    EFirmwareBlockChipType_Fpga = 1,
    EFirmwareBlockChipType_Arm = 2,
    EFirmwareBlockChipType_Rk = 4,
};

struct tagSFirmwarePackHeader {
    uint8_t PCBHVersion = 0;
    uint32_t dataLen = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t svnNumber = 0;
};

// One firmware pack of a loaded sub-board upgrade package; the package owns it.
struct tagSFirmwarePack {
    ESubBoardID boardType = ESubBoardID_None;
    EFirmwareBlockChipType chipType = EFirmwareBlockChipType_Fpga;
    // Compared with a same-type chip index.
    uint8_t chipIdx = 0;
    tagSFirmwarePackHeader header;
    // Bytes the upgrade writes; set when a chip accepts the pack.
    uint32_t upgradeLength = 0;
    std::vector<uint8_t> data;
};

// One upgrade target (nine bytes on the wire).
struct SRkUpgradeProcessor {
    uint32_t slot = 0;
    uint8_t boardType = 0;
    // The chip type the program is for.
    uint8_t programType = 0;
    SSameTypeChipIdx programIdx;
    SAllChipIdx allChipIdx;
    uint8_t boardType2 = 0;

    bool operator<(const SRkUpgradeProcessor& o) const;
    bool operator==(const SRkUpgradeProcessor& o) const;
};

struct tagSUpgradeProcess {
    uint16_t progress = 0;
    uint8_t result = 0;
    uint8_t reserved = 0;
};

class CFwFileUnpack {
  public:
    // Chip type of a pack's block chip code; 0 for a code no chip has.
    static EBoardChipType chipTypeParse(uint8_t blockChipType);
};
