#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {
constexpr size_t kOffSwitch = 0;
constexpr size_t kOffShield = 8;
constexpr size_t kShieldBytes = 19;
}  // namespace

// Calibration shield of the output boards.
class CHostToArmFrame00ca01 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const auto shield = getDataCopiedVector(kShieldBytes, kOffShield);
        CArmToFpgaFrame::setCalibratShield(getDataCopied<uint8_t>(kOffSwitch), shield.data(),
                                           static_cast<int>(kShieldBytes));
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame00ca01);
