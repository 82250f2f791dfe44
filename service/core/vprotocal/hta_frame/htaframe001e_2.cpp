#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "utils/text/CCharConvert.h"

namespace {
constexpr size_t kNameField = 17;
}  // namespace

// The custom product type's name, a fixed 17-byte field.
class CHostToArmFrame001e02 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const auto field = getDataCopiedVector(kNameField, 0);
        const std::string raw(field.begin(), std::find(field.begin(), field.end(), 0));
        spdlog::info("CHostToArmFrame001e02 : custom product name {}", raw);
        CSecurityData* security = securityData();
        if (security == nullptr) {
            return {};
        }
        tagSCustomProductType type;
        type.name = getEncodeMode() == EncodeMode_UTF8 ? CCharConvert::safeGetUtf8(raw)
                                                       : CCharConvert::GbkToUtf8(raw);
        if (security->SetCustomProductTypeName(type)) {
            security->notifySaveThread();
            pushToHost({"CUpload007e", "CUpload31b1"});
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001e02);
