#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/DeviceLoginRecord.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

// Changes the login account and password. The frame is not dumped: it carries the password.
class CHostToArmFrame001300 : public CLoginRecordCommand {
  public:
    using CLoginRecordCommand::CLoginRecordCommand;

    FrameList localProcess() override {
        const auto record = readLoginRecord();
        CSecurityData* security = securityData();
        if (security != nullptr && security->SetDeviceUserAccountPassword(record.account, record.password)) {
            pushToHost({"CUpload0060"});
            saveParams({security}, false);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001300);
