#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/InputGroupCommands.h"
#include "module/base/simulator/CBasicData.h"

using namespace inputGroupCommand;

namespace {
constexpr size_t kOffGroup = 0;
constexpr size_t kOffName = 4;
}  // namespace

// Renames an input group (fixed 32-byte name).
class CHostToArmFrame005f04 : public CInputGroupCommand {
  public:
    using CInputGroupCommand::CInputGroupCommand;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        tagSInputGroupNameSetting name{fixedName(kOffName)};
        if (basic != nullptr && basic->SetInputGroupName(getDataCopied<uint8_t>(kOffGroup), name)) {
            announceAndSave(false, basic);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005f04);
