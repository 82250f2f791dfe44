#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"

// Taken only once the device parameters are ready; it changes nothing and answers nothing.
class CHostToArmFrame000200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    bool isReady() override {
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        return helper != nullptr && helper->GetDeviceParamReady();
    }
    FrameList localProcess() override { return {}; }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame000200);
