#include "module/slotConfig/CDeviceSlotConfig.h"

namespace Sorrine {

namespace {
SSlotConfigTable table() {
    SSlotConfigTable t;
    t.inputSlots = {0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1007, 0x1009, 0x100B, 0x100D};
    t.outputSlots = {0x1006, 0x1008, 0x100A, 0x100C, 0x100E};
    t.firstOutputSlot = 0x1006;
    t.outputSlotStep = 2;
    t.subBoardSlotEnd = 0x100E;
    t.outputSubBoardSlotEnd = 0x100E;
    t.maxNetportCnt = 200;
    t.double4KInputSlots = t.inputSlots;
    t.fixedPositions = CTableSlotConfig::standardFixedPositions(false, 0xC0);
    return t;
}
}  // namespace

class CDeviceSlotConfig : public CTableSlotConfig {
  public:
    CDeviceSlotConfig(EDeviceID id, const std::string& key) : CTableSlotConfig(id, key, table()) {}
};

static CDifferenceTypeFactory::Register<CDeviceSlotConfig> registerCDeviceSlotConfig0(EDeviceID_Sorrine,
                                                                                      "CDeviceSlotConfig");

}  // namespace Sorrine
