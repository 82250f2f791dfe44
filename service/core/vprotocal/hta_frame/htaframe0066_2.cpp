#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"

// Deletes an input binding.
class CHostToArmFrame006602 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        if (basic != nullptr && basic->DeleteInputBinding(getDataCopied<uint8_t>(0))) {
            pushToHost({"CUpload0082"});
            saveParams({basic}, true);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame006602);
