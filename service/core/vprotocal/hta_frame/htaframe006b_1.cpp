#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"

// Colour-temperature constant-brightness switch of the device; takes effect where the flag is read, no FPGA
// frame.
class CHostToArmFrame006b01 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        CBasicData* basic = helper != nullptr ? helper->getBasicData() : nullptr;
        if (basic != nullptr && basic->SetColorTemperatureBrightnessConstEable(getDataCopied<uint8_t>(0))) {
            pushToHost({"CUpload0067"});
            saveParams({basic}, true);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame006b01);
