#include <algorithm>
#include <string>

#include <spdlog/fmt/bin_to_hex.h>
#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/NetportGroupRequest.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

using namespace netportGroupRequest;

// Net-port groups of the device: group brightness; a change resends the net-port brightness.
class CHostToArmFrame005a00 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const auto request = getDataCopiedVector(kBrightRequestSize, 0);
        const uint16_t count = getDataCopied<uint16_t>(kOffCount);
        spdlog::info("groupCnt={}", count);
        if (count > kMaxGroups) {
            spdlog::error("over netport group cnt, max cnt {}, current cnt={}", kMaxGroups, count);
        }
        for (size_t i = 0; i < std::min<size_t>(count, kMaxGroups); ++i) {
            const size_t at = kOffEntries + i * kBrightEntrySize;
            if (at >= payloadPresent()) {
                break;
            }
            spdlog::info("groupIdx={},bright={}", getDataCopied<uint16_t>(at),
                         getDataCopied<uint16_t>(at + 2));
        }
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        CBasicData* basic = helper != nullptr ? helper->getBasicData() : nullptr;
        if (basic == nullptr) {
            return {};
        }
        const bool changed =
            basic->SetNetportGroupBright(count, request.data() + kOffEntries, request.size() - kOffEntries);
        if (changed) {
            CArmToFpgaFrame::getInstance().setNetportBright();
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005a00);
