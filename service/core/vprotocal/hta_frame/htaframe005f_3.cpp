#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/InputGroupCommands.h"
#include "module/base/simulator/CBasicData.h"

using namespace inputGroupCommand;

namespace {
constexpr size_t kOffGroup = 0;
constexpr size_t kOffCount = 1;
constexpr size_t kOffEntries = 8;
}  // namespace

// Replaces an input group's inputs (first entry form).
class CHostToArmFrame005f03 : public CInputGroupCommand {
  public:
    using CInputGroupCommand::CInputGroupCommand;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        tagSInputGroupInputInfoSetting inputs{
            readEntries(kOffEntries, getDataCopied<uint8_t>(kOffCount), kShortEntrySize)};
        if (basic != nullptr && basic->SetInputGroupInputInfo(getDataCopied<uint8_t>(kOffGroup), inputs)) {
            announceAndSave(false, basic);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005f03);
