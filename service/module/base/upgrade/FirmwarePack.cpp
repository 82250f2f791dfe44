#include "module/base/upgrade/FirmwarePack.h"

#include <tuple>

#include <spdlog/spdlog.h>

bool SRkUpgradeProcessor::operator<(const SRkUpgradeProcessor& o) const {
    return std::make_tuple(slot, boardType, programType, programIdx.getValue(), allChipIdx.getValue(),
                           boardType2) < std::make_tuple(o.slot, o.boardType, o.programType,
                                                         o.programIdx.getValue(), o.allChipIdx.getValue(),
                                                         o.boardType2);
}

bool SRkUpgradeProcessor::operator==(const SRkUpgradeProcessor& o) const {
    return !(*this < o) && !(o < *this);
}

EBoardChipType CFwFileUnpack::chipTypeParse(uint8_t blockChipType) {
    switch (blockChipType) {
        case EFirmwareBlockChipType_Arm0:
            return EBoardChipType_ARM;
        case EFirmwareBlockChipType_Fpga:
            return EBoardChipType_FPGA;
        case EFirmwareBlockChipType_Arm:
            return EBoardChipType_ARM;
        case EFirmwareBlockChipType_Rk:
            // The RK packs carry chip type 5 on the wire; no board numbers its RK chips that way.
            return static_cast<EBoardChipType>(5);
        default:
            spdlog::error("chipTypeParse unkown type : 0x{:02x}", blockChipType);
            return EBoardChipType_None;
    }
}
