#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

// Switches the net-port groups on or off; the FPGA's per-port brightness follows.
class CHostToArmFrame005700 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const uint8_t enable = getDataCopied<uint8_t>(0);
        spdlog::info("enable={}", enable);
        CBasicData* basic = basicData();
        if (basic != nullptr && basic->EnableNetportGroup(enable)) {
            if (CArmToFpgaFrame* fpga = fpgaFrames()) {
                fpga->setNetportBright();
            }
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005700);
