#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/InputGroupCommands.h"
#include "module/base/simulator/CBasicData.h"

using namespace inputGroupCommand;

namespace {
constexpr size_t kOffCount = 1;
constexpr size_t kOffName = 8;
constexpr size_t kOffEntries = 40;
}  // namespace

// Creates an input group with a fixed name and inputs of the first form; answers its id.
class CHostToArmFrame005f01 : public CInputGroupCommand {
  public:
    using CInputGroupCommand::CInputGroupCommand;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        if (basic == nullptr) {
            return answer(static_cast<tagEReturnStatus>(kNoDeviceStatus), 0);
        }
        uint8_t id = 0;
        if (!basic->NewInputGroup(id)) {
            return answer(EReturnStatus_createFailed, 0);
        }
        tagSInputGroupNameSetting name{fixedName(kOffName)};
        const bool nameChanged = basic->SetInputGroupName(id, name);
        tagSInputGroupInputInfoSetting inputs{
            readEntries(kOffEntries, getDataCopied<uint8_t>(kOffCount), kShortEntrySize)};
        const bool inputsChanged = basic->SetInputGroupInputInfo(id, inputs);
        spdlog::info("{}: group {} name {} inputs {}", getClassName(), id, name.name, inputs.inputs.size());
        if (nameChanged || inputsChanged) {
            announceAndSave(true, basic);
        }
        return answer(EReturnStatus_success, id);
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005f01);
