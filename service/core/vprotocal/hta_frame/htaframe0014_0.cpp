#include <spdlog/spdlog.h>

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
class CHostToArmFrame001400 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto record = SDeviceLoginRecord::read(getDataCopiedVector(SDeviceLoginRecord::kSize, 0));
        spdlog::info("{}: account {}", getClassName(), record.account);
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        CSecurityData* security = helper != nullptr ? helper->getSecurityData() : nullptr;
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
