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

// Net-port groups of the device: group member fields; a change resends the net-port brightness.
class CHostToArmFrame005900 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const auto request = getDataCopiedVector(kFieldRequestSize, 0);
        const uint16_t count = getDataCopied<uint16_t>(kOffCount);
        spdlog::info("groupCnt={}", count);
        if (count > kMaxGroups) {
            spdlog::error("over netport group cnt, max cnt {}, current cnt={}", kMaxGroups, count);
        }
        for (size_t i = 0; i < std::min<size_t>(count, kMaxGroups); ++i) {
            const size_t at = kOffEntries + i * kFieldEntrySize;
            if (at >= payloadPresent()) {
                break;
            }
            const auto name = getDataCopiedVector(kNameBytes, at + kFieldOffset);
            spdlog::info("groupIdx={}", getDataCopied<uint16_t>(at));
            spdlog::debug("{:n}", spdlog::to_hex(name));
        }
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        CBasicData* basic = helper != nullptr ? helper->getBasicData() : nullptr;
        if (basic == nullptr) {
            return {};
        }
        const bool changed =
            basic->SetNetportGroupContent(count, request.data() + kOffEntries, request.size() - kOffEntries);
        if (changed) {
            CArmToFpgaFrame::getInstance().setNetportBright();
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005900);
