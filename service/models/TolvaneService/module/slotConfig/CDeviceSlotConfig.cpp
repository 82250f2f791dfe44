#include "module/slotConfig/CDeviceSlotConfig.h"

namespace Tolvane {

namespace {
SSlotConfigTable table() {
    SSlotConfigTable t;
    t.inputSlots = CTableSlotConfig::join(CTableSlotConfig::range(0x1000, 0x100F), {0x1011, 0x1013});
    t.outputSlots = CTableSlotConfig::range(0x100A, 0x1013);
    t.firstOutputSlot = 0x100A;
    t.outputSlotStep = 1;
    t.subBoardSlotEnd = 0x1013;
    t.outputSubBoardSlotEnd = 0x1013;
    t.maxNetportCnt = 400;
    t.double4KInputSlots = t.inputSlots;
    t.fixedPositions = CTableSlotConfig::standardFixedPositions(true, 0x80);
    return t;
}
}  // namespace

class CDeviceSlotConfig : public CTableSlotConfig {
  public:
    CDeviceSlotConfig(EDeviceID id, const std::string& key) : CTableSlotConfig(id, key, table()) {}
};

static CDifferenceTypeFactory::Register<CDeviceSlotConfig> registerCDeviceSlotConfig0(EDeviceID_Tolvane,
                                                                                      "CDeviceSlotConfig");

}  // namespace Tolvane
