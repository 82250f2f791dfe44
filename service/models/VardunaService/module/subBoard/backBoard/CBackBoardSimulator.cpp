#include "module/subBoard/backBoard/CBackBoardSimulator.h"

#include <spdlog/spdlog.h>

#include "module/subBoard/CSubBoardFactory.h"

namespace Varduna {

class CBackBoardSimulator : public ::CBackBoardSimulator {
  public:
    static constexpr std::array<uint16_t, kBoardCntAndSlotValues> kBoardCntAndSlot = {
        0, 20, 0, 4096, 4135, 4096, 4134, 0, 0};

    CBackBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                        CDeviceSimulator* owner)
        : ::CBackBoardSimulator(slot, type, family, valid, owner) {
        spdlog::info("Varduna::CBackBoardSimulator constructed");
        spdlog::info("ret AddChipSimulator {}", AddChipSimulator(SAllChipIdx(2), EBoardChipType_FPGA, true));
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo& record) override {
        SubBoardChangeFlags flags = ::CBackBoardSimulator::updateVideoInfo(record);
        m_boardCntAndSlot = kBoardCntAndSlot;
        return flags;
    }
    FactoryFans getFansFactorySettings() override {
        FactoryFans fans = ::CBackBoardSimulator::getFansFactorySettings();
        fans[3] = {EFanType_SwitchBoard, 1};
        return fans;
    }
};

static CSubBoardFactory::Register<CBackBoardSimulator> registerCBackBoardSimulator0(EDeviceID_Varduna,
                                                                                    ESubBoardID_BackBoard,
                                                                                    EBoardSET_BackBoard);

}  // namespace Varduna
