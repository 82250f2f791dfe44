#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/DeviceLoginRecord.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

// Changes the login account and password. The frame is not dumped: it carries the password.
class CHostToArmFrame001300 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto record = SDeviceLoginRecord::read(getDataCopiedVector(SDeviceLoginRecord::kSize, 0));
        spdlog::info("{}: account {}", getClassName(), record.account);
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        CSecurityData* security = helper != nullptr ? helper->getSecurityData() : nullptr;
        if (security != nullptr && security->SetDeviceUserAccountPassword(record.account, record.password)) {
            pushToHost({"CUpload0060"});
            saveParams({security}, false);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001300);
