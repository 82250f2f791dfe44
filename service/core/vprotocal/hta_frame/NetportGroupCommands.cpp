#include <algorithm>
#include <string>

#include <spdlog/fmt/bin_to_hex.h>
#include <spdlog/spdlog.h>

#include "core/vprotocal/hta_frame/NetportGroupRequest.h"
#include "module/base/simulator/CBasicData.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

using namespace netportGroupRequest;

FrameList CNetportGroupFixedCommand::runFixed(EField field) {
    logFrame();
    const bool bright = field == EField::Bright;
    const size_t entrySize = bright ? kBrightEntrySize : kFieldEntrySize;
    const auto request = getDataCopiedVector(bright ? kBrightRequestSize : kFieldRequestSize, 0);
    const uint16_t count = getDataCopied<uint16_t>(kOffCount);
    spdlog::info("groupCnt={}", count);
    if (count > kMaxGroups) {
        spdlog::error("over netport group cnt, max cnt {}, current cnt={}", kMaxGroups, count);
    }
    for (size_t i = 0; i < std::min<size_t>(count, kMaxGroups); ++i) {
        const size_t at = kOffEntries + i * entrySize;
        if (at >= payloadPresent()) {
            break;
        }
        const uint16_t index = getDataCopied<uint16_t>(at);
        if (bright) {
            spdlog::info("groupIdx={},bright={}", index, getDataCopied<uint16_t>(at + kFieldOffset));
            continue;
        }
        const auto value = getDataCopiedVector(kNameBytes, at + kFieldOffset);
        if (field == EField::Name) {
            spdlog::info("groupIdx={},str={}", index,
                         std::string(value.begin(), std::find(value.begin(), value.end(), 0)));
        } else {
            spdlog::info("groupIdx={}", index);
            spdlog::debug("{:n}", spdlog::to_hex(value));
        }
    }
    CBasicData* basic = basicData();
    if (basic == nullptr) {
        return {};
    }
    const uint8_t* entries = request.data() + kOffEntries;
    const size_t length = request.size() - kOffEntries;
    bool changed = false;
    switch (field) {
        case EField::Name:
            // Names only label the groups: nothing goes to the FPGA.
            basic->SetNetportGroupName(count, entries, length);
            return {};
        case EField::Content:
            changed = basic->SetNetportGroupContent(count, entries, length);
            break;
        case EField::Bright:
            changed = basic->SetNetportGroupBright(count, entries, length);
            break;
    }
    if (changed) {
        if (CArmToFpgaFrame* fpga = fpgaFrames()) {
            fpga->setNetportBright();
        }
    }
    return {};
}
