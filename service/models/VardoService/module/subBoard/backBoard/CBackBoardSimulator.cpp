#include "module/subBoard/backBoard/CBackBoardSimulator.h"

#include <spdlog/spdlog.h>

#include "module/subBoard/CSubBoardFactory.h"

namespace Vardo {

class CBackBoardSimulator : public ::CBackBoardSimulator {
  public:
    static constexpr std::array<uint16_t, kBoardCntAndSlotValues> kBoardCntAndSlot = {
        0, 10, 0, 4096, 4135, 4116, 4134, 0, 0};

    CBackBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                        CDeviceSimulator* owner)
        : ::CBackBoardSimulator(slot, type, family, valid, owner) {
        spdlog::info("Vardo::CBackBoardSimulator constructed");
        spdlog::info("{} sizeof(SF2ABP_EXTBoardA7ChipInfo)={}", "CBackBoardSimulator",
                     SF2ABP_EXTBoardA7ChipInfo::kSize);
        spdlog::info("ret AddChipSimulator {}", AddChipSimulator(SAllChipIdx(2), EBoardChipType_FPGA, true));
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo& record) override {
        SubBoardChangeFlags flags = ::CBackBoardSimulator::updateVideoInfo(record);
        m_boardCntAndSlot = kBoardCntAndSlot;
        return flags;
    }
};

static CSubBoardFactory::Register<CBackBoardSimulator> registerCBackBoardSimulator0(EDeviceID_Vardo,
                                                                                    ESubBoardID_BackBoard,
                                                                                    EBoardSET_BackBoard);

}  // namespace Vardo
