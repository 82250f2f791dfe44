#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/InputGroupCommands.h"
#include "module/base/simulator/CBasicData.h"

using namespace inputGroupCommand;

namespace {
constexpr size_t kOffGroup = 0;
constexpr size_t kOffNameLength = 4;
constexpr size_t kOffName = 8;
}  // namespace

// Renames an input group with a name in the frame's text encoding.
class CHostToArmFrame005f06 : public CInputGroupCommand {
  public:
    using CInputGroupCommand::CInputGroupCommand;

    FrameList localProcess() override {
        logFrame();
        const uint32_t length = getDataCopied<uint32_t>(kOffNameLength);
        if (length > kMaxNameLength) {
            spdlog::error("CHostToArmFrame005f06 group nameLen:{} is too long", length);
            auto refusal = responseSuccess(EReturnStatus_invalidParam, 0);
            return refusal ? FrameList{refusal} : FrameList{};
        }
        const auto field = getDataCopiedVector(length, kOffName);
        tagSInputGroupNameSetting name{getEncodingString(field.data(), field.size(), EncodeMode_UTF8)};
        spdlog::info("CHostToArmFrame005f06 set group name, nameLen:{}, nameStr:{}", length, name.name);
        CBasicData* basic = basicData();
        if (basic != nullptr && basic->SetInputGroupName(getDataCopied<uint8_t>(kOffGroup), name)) {
            announceAndSave(false, basic);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005f06);
