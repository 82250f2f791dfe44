#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"

// A switch of the device's miscellaneous flags: 006b01 colour-temperature constant brightness,
// 006b02 simple EDID. The flag takes effect where it is read; no FPGA frame.
template <bool (CBasicData::*Setter)(uint8_t)>
class CHostToArmFrame006b0x : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        if (basic != nullptr && (basic->*Setter)(getDataCopied<uint8_t>(0))) {
            pushToHost({"CUpload0067"});
            saveParams({basic}, true);
        }
        return {};
    }
};

using CHostToArmFrame006b01 = CHostToArmFrame006b0x<&CBasicData::SetColorTemperatureBrightnessConstEable>;
using CHostToArmFrame006b02 = CHostToArmFrame006b0x<&CBasicData::SetSimpleEDID>;

REGISTER_CLASS_BY_NAME(CHostToArmFrame006b01);
REGISTER_CLASS_BY_NAME(CHostToArmFrame006b02);
