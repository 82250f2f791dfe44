#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

namespace {
constexpr size_t kOffNameLength = 0;
constexpr size_t kOffName = 4;
constexpr int32_t kMaxNameLength = 2048;
}  // namespace

// The custom product type's name with its length, in the frame's text encoding.
class CHostToArmFrame001e03 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto length = getDataCopied<int32_t>(kOffNameLength);
        if (length < 0 || length > kMaxNameLength) {
            spdlog::error("CHostToArmFrame001e03 name length {} refused", length);
            auto refusal = responseSuccess(EReturnStatus_invalidParam);
            return refusal ? FrameList{refusal} : FrameList{};
        }
        const auto field = getDataCopiedVector(static_cast<size_t>(length), kOffName);
        tagSCustomProductType type;
        type.name = getEncodingString(field.data(), field.size(), EncodeMode_UTF8);
        spdlog::info("CHostToArmFrame001e03  set product type name, nameLen:{}, nameStr:{}", length,
                     type.name);
        spdlog::info("CHostToArmFrame001e03 : custom product name {}", type.name);
        CSecurityData* security = securityData();
        if (security != nullptr && security->SetCustomProductTypeName(type)) {
            saveParams({security}, true);
            pushToHost({"CUpload007e", "CUpload31b1"});
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001e03);
