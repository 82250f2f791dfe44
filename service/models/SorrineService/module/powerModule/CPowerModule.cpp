#include "models/common/CDifferenceTypeFactory.h"
#include "module/subBoard/powerSupply/CPowerModuleBase.h"

namespace Sorrine {

// Supply slots and their 8-bit bus addresses on this chassis.
class CPowerModule : public CPowerModuleTable {
  public:
    CPowerModule(EDeviceID id, const std::string& key) : CPowerModuleTable(id, key, {{0, 0xB0}, {1, 0xB2}}) {}
};

namespace {
const CDifferenceTypeFactory::Register<CPowerModule> s_register(EDeviceID_Sorrine, "CPowerModule");
}

}  // namespace Sorrine
