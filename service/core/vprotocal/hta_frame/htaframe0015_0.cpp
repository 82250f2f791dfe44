#include <string>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/DeviceNameCommand.h"

namespace {
constexpr size_t kOffNameLength = 0;
constexpr size_t kOffName = 4;
constexpr int32_t kMaxNameLength = 2048;
}  // namespace

// The device name with its length, in the frame's text encoding.
class CHostToArmFrame001500 : public CDeviceNameCommand {
  public:
    using CDeviceNameCommand::CDeviceNameCommand;

    FrameList localProcess() override {
        spdlog::info("CHostToArmFrame001500 {}::localProcess", getClassName());
        const auto length = getDataCopied<int32_t>(kOffNameLength);
        if (length < 0 || length > kMaxNameLength) {
            spdlog::error("CHostToArmFrame001500  device nameLen:{} is too long", length);
            auto refusal = responseSuccess(EReturnStatus_invalidParam, 0, nullptr, 0, true);
            return refusal ? FrameList{refusal} : FrameList{};
        }
        const auto field = getDataCopiedVector(static_cast<size_t>(length), kOffName);
        const std::string name = getEncodingString(field.data(), field.size(), EncodeMode_UTF8);
        logFrame();
        spdlog::info("CHostToArmFrame001500  device nameLen:{}, nameStr:{}", length, name);
        storeName(name, "CHostToArmFrame001500 ", true);
        // A successful rename answers nothing, also when the host asked for an answer.
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001500);
