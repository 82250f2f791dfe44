#include "module/slotConfig/CDeviceSlotConfig.h"

namespace Varduna {

namespace {
SSlotConfigTable table() {
    SSlotConfigTable t;
    t.inputSlots = CTableSlotConfig::join(CTableSlotConfig::range(0x1000, 0x1014),
                                          CTableSlotConfig::range(0x1015, 0x1027, 2));
    t.outputSlots = CTableSlotConfig::range(0x1000, 0x1026, 2);
    t.firstOutputSlot = 0x1000;
    t.outputSlotStep = 2;
    t.subBoardSlotEnd = 0x1027;
    t.outputSubBoardSlotEnd = 0x1026;
    t.maxNetportCnt = 800;
    t.double4KInputSlots = t.inputSlots;
    t.fixedPositions = CTableSlotConfig::standardFixedPositions(true, 0x80);
    return t;
}
}  // namespace

class CDeviceSlotConfig : public CTableSlotConfig {
  public:
    CDeviceSlotConfig(EDeviceID id, const std::string& key) : CTableSlotConfig(id, key, table()) {}
    // These input cards cannot sit in any slot of this chassis.
    std::set<ESubBoardID> getLimitBoardTypes(uint16_t /*slot*/) override {
        return {static_cast<ESubBoardID>(16), static_cast<ESubBoardID>(17), static_cast<ESubBoardID>(32),
                static_cast<ESubBoardID>(34)};
    }
};

static CDifferenceTypeFactory::Register<CDeviceSlotConfig> registerCDeviceSlotConfig0(EDeviceID_Varduna,
                                                                                      "CDeviceSlotConfig");

}  // namespace Varduna
