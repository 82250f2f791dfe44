#include <algorithm>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

// The device serial number, 32 raw bytes.
class CHostToArmFrame001900 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        tagSSerialNum serial;
        const auto bytes = getDataCopiedVector(serial.data.size(), 0);
        std::copy(bytes.begin(), bytes.end(), serial.data.begin());
        CSecurityData* security = securityData();
        if (security != nullptr && security->SetSerialNum(serial)) {
            pushToHost({"CUpload0067"});
            security->notifySaveThread();
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001900);
