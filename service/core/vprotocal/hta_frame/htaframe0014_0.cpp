#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/DeviceLoginRecord.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "runtime/common/CSingleton.h"

// Checks a login. The result belongs to the connection the check came on: only that connection
// is let through afterwards, and a failed check takes an earlier login of it back. The frame is
// not dumped: it carries the password.
class CHostToArmFrame001400 : public CLoginRecordCommand {
  public:
    using CLoginRecordCommand::CLoginRecordCommand;

    FrameList localProcess() override {
        const auto record = readLoginRecord();
        CSecurityData* security = securityData();
        if (security == nullptr) {
            return {};
        }
        security->VerifyDeviceUserAccountPassword(record.account, record.password);
        // UDP and serial senders have no entry in the client table; nothing is recorded for them.
        if (bufferevent* bev = sourceInterface().bev) {
            CSingleton<CLibevent>::getInstance().setTcpClientLoggedIn(bev, security->GetLoginVerified());
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001400);
