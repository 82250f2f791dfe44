#include <cmath>

#include <spdlog/spdlog.h>

#include "module/og/COutputGroup.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {
constexpr uint8_t kFreqMultMask = 0x0F;
constexpr uint16_t kColourAnswerType = 61;
constexpr double kBrightnessGamma = 2.5;
constexpr float kFullScale = 255.0f;
}  // namespace

uint8_t CBackBoardSimulator::autoFreqMultByte(size_t g) const {
    const size_t off = SF2ABP_EXTBoardA7ChipInfo::kFreqMultOffset + g;
    return off < m_a7ChipInfo.bytes.size() ? m_a7ChipInfo.bytes[off] : 0;
}

SF2AAutoBright CBackBoardSimulator::autoBrightEntry(size_t g) const {
    const size_t off = SF2ABP_EXTBoardA7ChipInfo::kAutoBrightOffset + 2 * g;
    if (off + 1 >= m_a7ChipInfo.bytes.size()) {
        return {};
    }
    return SF2AAutoBright{m_a7ChipInfo.bytes[off], m_a7ChipInfo.bytes[off + 1]};
}

void CBackBoardSimulator::UpdateAutoFreqMultInfo() {
    COutputGroupManger* groups = outputGroupManager();
    if (groups == nullptr) {
        return;
    }
    for (uint8_t g = 0; g < groups->getMaxOutputGroupCnt(); ++g) {
        auto group = groups->getOutputGroup(SScreenGroupId(g));
        if (!group || group->getFreqMult() == nullptr) {
            continue;
        }
        tagUAutoFreqMultInfo info;
        info.value = static_cast<uint8_t>(autoFreqMultByte(g) & kFreqMultMask);
        if (group->getFreqMult()->UpdateAutoFreqMultInfo(info)) {
            publishAutoFreqMultChange(g);
        }
    }
}

// Brightness the group shows for a measured value: the back plane measures linearly, the screen
// follows a 2.5 gamma unless the group's colour temperature asks for linear brightness.
static uint8_t perceivedBrightness(uint8_t value) {
    const float ratio = static_cast<float>(value) / kFullScale;
    return static_cast<uint8_t>(std::pow(static_cast<double>(ratio), kBrightnessGamma) * 255.0);
}

void CBackBoardSimulator::autoBrightRefresh() {
    COutputGroupManger* groups = outputGroupManager();
    const uint8_t count = groups != nullptr ? groups->getMaxOutputGroupCnt() : 0;
    std::vector<SF2AAutoBright> fresh;
    for (uint8_t g = 0; g < count; ++g) {
        const SF2AAutoBright entry = autoBrightEntry(g);
        fresh.push_back(entry);
        const uint8_t previous = g < m_autoBright.size() ? m_autoBright[g].enable : 0;
        auto group = groups->getOutputGroup(SScreenGroupId(g));
        if (!group) {
            continue;
        }
        COutputGroupColor* colour = group->getColor();
        uint8_t value = entry.value;
        const auto ct = colour->GetOGColorTemperature();
        if (ct.empty() || (ct[0] & COutputGroupColor::kLinearBrightnessFlag) == 0) {
            value = perceivedBrightness(value);
        }
        if (entry.enable != previous) {
            colour->SetOGAutoBright(entry.enable, value);
            colour->SetOGAutoBrightEnable(entry.enable);
            if (entry.enable == 1) {
                spdlog::info("func opend : autoBrightEnable {} autoBrightValue {}", entry.enable, value);
            } else {
                spdlog::info("func close : recover light {}", colour->GetOGBright());
                sendGroupBrightness(group);
                colour->paramChangeNotify(kColourAnswerType, 0);
            }
        } else if (entry.enable == 1) {
            if (colour->SetOGAutoBright(1, value) != 0) {
                spdlog::info("data changed autoBrightEnable {} autoBrightValue {}", entry.enable, value);
            }
        }
    }
    for (uint8_t g = 0; g < fresh.size(); ++g) {
        if (fresh[g].enable != 1) {
            continue;
        }
        if (auto group = groups->getOutputGroup(SScreenGroupId(g))) {
            group->getColor()->paramChangeNotify(kColourAnswerType, 0);
        }
    }
    m_autoBright = fresh;
}
