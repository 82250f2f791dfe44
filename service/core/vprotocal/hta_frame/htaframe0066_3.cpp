#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kOffBinding = 0;
constexpr size_t kOffCount = 1;
constexpr size_t kOffWidth = 7;
constexpr size_t kOffHeight = 11;
constexpr size_t kOffInnerWidth = 15;
constexpr size_t kOffInnerHeight = 19;
constexpr size_t kOffRows = 23;
constexpr size_t kOffColumns = 25;
constexpr size_t kOffEntries = 27;
constexpr size_t kEntrySize = 24;
}  // namespace

// Replaces an input binding's geometry and inputs.
class CHostToArmFrame006603 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        if (basic == nullptr) {
            return {};
        }
        tagSInputBindingInputInfoSetting setting;
        setting.geometry.width = getDataCopied<uint32_t>(kOffWidth);
        setting.geometry.height = getDataCopied<uint32_t>(kOffHeight);
        setting.geometry.innerWidth = getDataCopied<uint32_t>(kOffInnerWidth);
        setting.geometry.innerHeight = getDataCopied<uint32_t>(kOffInnerHeight);
        setting.geometry.rows = getDataCopied<uint16_t>(kOffRows);
        setting.geometry.columns = getDataCopied<uint16_t>(kOffColumns);
        const uint8_t count = getDataCopied<uint8_t>(kOffCount);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = kOffEntries + i * kEntrySize;
            // Only the inputs the request holds whole.
            if (at + kEntrySize > kOffEntries + payloadPresent(kOffEntries)) {
                break;
            }
            const auto e = getDataCopiedVector(kEntrySize, at);
            tagSIBInputPortInfo port;
            port.slot = bytes::getLE16(e.data());
            port.boardType = e[2];
            port.inputType = e[3];
            port.inputIndex = e[4];
            port.clipId = e[5];
            port.posWidth = bytes::getLE32(e.data() + 8);
            port.posHeight = bytes::getLE32(e.data() + 12);
            port.signalWidth = bytes::getLE32(e.data() + 16);
            port.signalHeight = bytes::getLE32(e.data() + 20);
            setting.ports.push_back(port);
        }
        if (basic->SetInputBindingInputInfo(getDataCopied<uint8_t>(kOffBinding), setting)) {
            pushToHost({"CUpload007a"});
            saveParams({basic}, true);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame006603);
