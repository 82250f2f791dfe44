#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/NetportGroupRequest.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"

namespace {
constexpr size_t kOffCount = 0;
constexpr size_t kOffEntries = 4;
constexpr size_t kEntryHead = 12;
constexpr size_t kEntryOffIndex = 4;
constexpr size_t kEntryOffNameLength = 8;
}  // namespace

// Net-port group names, each with its length, in the frame's text encoding.
class CHostToArmFrame005b00 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const uint16_t count = static_cast<uint16_t>(getDataCopied<uint32_t>(kOffCount));
        spdlog::info("CHostToArmFrame005b00 groupCnt={}", count);
        if (count > netportGroupRequest::kMaxGroups) {
            spdlog::error("over netport group cnt, max cnt {}, current cnt={}",
                          netportGroupRequest::kMaxGroups, count);
        }
        CBasicData* basic = basicData();
        const size_t present = payloadPresent();
        uint64_t at = kOffEntries;
        // Only the entries the request holds: a count beyond them invents no empty names.
        for (uint16_t i = 0; i < count && at + kEntryHead <= present; ++i) {
            const uint16_t index = static_cast<uint16_t>(getDataCopied<uint32_t>(at + kEntryOffIndex));
            const uint32_t nameLength = getDataCopied<uint32_t>(at + kEntryOffNameLength);
            if (at + kEntryHead + nameLength > present) {
                spdlog::error("CHostToArmFrame005b00 entry {} name of {} bytes beyond the request", i,
                              nameLength);
                break;
            }
            const auto field = getDataCopiedVector(nameLength, at + kEntryHead);
            const std::string name = getEncodingString(field.data(), field.size(), EncodeMode_UTF8);
            spdlog::info("CHostToArmFrame005b00 groupIdx={}, nameStr={}", index, name);
            if (basic != nullptr) {
                basic->SetNetportGroupName(index, name);
            }
            at += kEntryHead + nameLength;
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005b00);
