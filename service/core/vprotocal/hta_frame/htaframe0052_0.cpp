#include <set>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/FactoryResetResend.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

// Sends the parameters the last factory reset marked for every output group again.
class CHostToArmFrame005200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        COutputGroupManger* groups =
            subBoardDirectory::get() != nullptr ? subBoardDirectory::get()->outputGroups() : nullptr;
        // A push consumes the set it is given: it gets a copy, so every later 005200 sends the
        // same set again.
        FpgaParamSet kinds = factoryResetResend::kinds();
        CArmToFpgaFrame* fpga = fpgaFrames();
        if (kinds.empty() || fpga == nullptr) {
            return {};
        }
        fpga->SetParamToFpga(
            kinds,
            groups != nullptr ? groups->getVectorOutputGroup() : std::vector<std::shared_ptr<COutputGroup>>{},
            false);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005200);
