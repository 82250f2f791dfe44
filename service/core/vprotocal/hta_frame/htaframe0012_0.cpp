#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

namespace {
constexpr size_t kRequestSize = 16;
constexpr size_t kOffLoginNeeded = 0;
}  // namespace

// Whether host connections must log in before they may change anything.
class CHostToArmFrame001200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto request = getDataCopiedVector(kRequestSize, 0);
        logFrame();
        const uint8_t needLogin = request[kOffLoginNeeded];
        spdlog::info("bNeedLogIn={}", needLogin);
        CSecurityData* security = securityData();
        if (security != nullptr && security->SetDeviceLoginFlag(needLogin)) {
            pushToHost({"CUpload0060"});
            saveParams({security}, false);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001200);
