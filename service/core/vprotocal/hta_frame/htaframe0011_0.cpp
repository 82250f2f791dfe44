#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/DeviceNameCommand.h"
#include "utils/text/CCharConvert.h"

namespace Obsolete {

namespace {
constexpr size_t kNameField = 64;
}  // namespace

// The first form of the device-name command, a fixed 64-byte field; still sent by old host
// software, so it stays registered beside its successor 001500.
class CHostToArmFrame001100 : public CDeviceNameCommand {
  public:
    using CDeviceNameCommand::CDeviceNameCommand;

    FrameList localProcess() override {
        spdlog::info("{}::localProcess", getClassName());
        const auto field = getDataCopiedVector(kNameField, 0);
        logFrame();
        const auto end = std::find(field.begin(), field.end(), 0);
        const std::string raw(field.begin(), end);
        const std::string name = getEncodeMode() == EncodeMode_UTF8 ? CCharConvert::safeGetUtf8(raw)
                                                                    : CCharConvert::GbkToUtf8(raw);
        storeName(name, "", false);
        return {};
    }
};

}  // namespace Obsolete

REGISTER_CLASS_AS(Obsolete::CHostToArmFrame001100, "CHostToArmFrame001100");
