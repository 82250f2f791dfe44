#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/InputGroupCommands.h"
#include "module/base/simulator/CBasicData.h"

using namespace inputGroupCommand;

// Deletes an input group.
class CHostToArmFrame005f02 : public CInputGroupCommand {
  public:
    using CInputGroupCommand::CInputGroupCommand;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        if (basic != nullptr && basic->DeleteInputGroup(getDataCopied<uint8_t>(0))) {
            pushToHost({"CUpload0083"});
            saveParams({basic}, true);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005f02);
