#include "module/slotConfig/CDeviceSlotConfig.h"

namespace Vardo {

namespace {
SSlotConfigTable table() {
    SSlotConfigTable t;
    t.inputSlots = CTableSlotConfig::join(CTableSlotConfig::range(0x1000, 0x1013),
                                          CTableSlotConfig::range(0x1015, 0x1027, 2));
    t.outputSlots = CTableSlotConfig::range(0x1014, 0x1026, 2);
    t.firstOutputSlot = 0x1014;
    t.outputSlotStep = 2;
    t.subBoardSlotEnd = 0x1027;
    t.outputSubBoardSlotEnd = 0x1026;
    t.maxNetportCnt = 400;
    t.double4KInputSlots = CTableSlotConfig::range(0x1000, 0x1007);
    // Single-bandwidth slots cannot carry these input cards.
    t.limitTypesOutsideDouble4K = {static_cast<ESubBoardID>(16), static_cast<ESubBoardID>(39),
                                   static_cast<ESubBoardID>(49), static_cast<ESubBoardID>(50)};
    t.fixedPositions = CTableSlotConfig::standardFixedPositions(true, 0x80);
    return t;
}
}  // namespace

class CDeviceSlotConfig : public CTableSlotConfig {
  public:
    CDeviceSlotConfig(EDeviceID id, const std::string& key) : CTableSlotConfig(id, key, table()) {}
};

static CDifferenceTypeFactory::Register<CDeviceSlotConfig> registerCDeviceSlotConfig0(EDeviceID_Vardo,
                                                                                      "CDeviceSlotConfig");

}  // namespace Vardo
