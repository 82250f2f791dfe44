#include "module/subBoard/fanBoard/CFpgaFanSimulator.h"

#include <spdlog/spdlog.h>

namespace {

constexpr uint8_t kMaxDuty = 100;
constexpr float kAutoOffLowTemperature = 68.0f;
constexpr float kAutoOffAnyTemperature = 90.0f;
constexpr uint8_t kRunModeLevels = 0;
constexpr uint8_t kRunModeFull = 1;

std::atomic<uint8_t>& changeReason() {
    static std::atomic<uint8_t> reason{EFanWorkModelChangeReason_None};
    return reason;
}

// Lowest temperature of each level, degrees Celsius.
const std::vector<std::pair<A2F::EFanFpgaRunSpeed, float>>& thresholds() {
    static const std::vector<std::pair<A2F::EFanFpgaRunSpeed, float>> t = {
        {A2F::EFanFpgaRunSpeed_L2, -100.0f}, {A2F::EFanFpgaRunSpeed_L3, 50.0f},
        {A2F::EFanFpgaRunSpeed_L4, 60.0f},   {A2F::EFanFpgaRunSpeed_L5, 68.0f},
        {A2F::EFanFpgaRunSpeed_L6, 75.0f},   {A2F::EFanFpgaRunSpeed_L7, 80.0f},
        {A2F::EFanFpgaRunSpeed_L8, 85.0f},   {A2F::EFanFpgaRunSpeed_L9, 90.0f},
    };
    return t;
}

}  // namespace

const std::map<A2F::EFanFpgaRunSpeed, uint32_t>& CFpgaFanSimulator::speedTable() {
    static const std::map<A2F::EFanFpgaRunSpeed, uint32_t> t = {
        {A2F::EFanFpgaRunSpeed_L2, 1250}, {A2F::EFanFpgaRunSpeed_L3, 1900}, {A2F::EFanFpgaRunSpeed_L4, 2300},
        {A2F::EFanFpgaRunSpeed_L5, 2600}, {A2F::EFanFpgaRunSpeed_L6, 3200}, {A2F::EFanFpgaRunSpeed_L7, 3800},
        {A2F::EFanFpgaRunSpeed_L8, 4200}, {A2F::EFanFpgaRunSpeed_L9, 4500},
    };
    return t;
}

const std::map<A2F::EFanFpgaRunSpeed, uint8_t>& CFpgaFanSimulator::dutyTable() {
    static const std::map<A2F::EFanFpgaRunSpeed, uint8_t> t = {
        {A2F::EFanFpgaRunSpeed_L2, 7},  {A2F::EFanFpgaRunSpeed_L3, 28},  {A2F::EFanFpgaRunSpeed_L4, 37},
        {A2F::EFanFpgaRunSpeed_L5, 45}, {A2F::EFanFpgaRunSpeed_L6, 58},  {A2F::EFanFpgaRunSpeed_L7, 76},
        {A2F::EFanFpgaRunSpeed_L8, 88}, {A2F::EFanFpgaRunSpeed_L9, 100},
    };
    return t;
}

uint32_t CFpgaFanSimulator::GetFanMaxSpeed() {
    return speedTable().rbegin()->second;
}

EFanWorkModelChangeReason CFpgaFanSimulator::getFanWorkModelChangeReason() {
    return static_cast<EFanWorkModelChangeReason>(changeReason().load());
}

void CFpgaFanSimulator::updateChangeReason(EFanWorkModelChangeReason reason) {
    changeReason().store(reason);
}

void CFpgaFanSimulator::SpecifySetFanCtrlSpeed(A2F::EFanFpgaRunSpeed level, uint8_t duty) {
    m_fpgaRunMode = kRunModeLevels;
    m_speedLevel = level;
    m_dutyCycle = duty;
}

void CFpgaFanSimulator::setMaxSpeed() {
    m_speedLevel = A2F::EFanFpgaRunSpeed_L9;
    m_dutyCycle = kMaxDuty;
}

bool CFpgaFanSimulator::SetFanWorkMode(uint8_t mode) {
    switch (mode) {
        case EFanClientWorkMode_Auto:
            m_workMode = EFanClientWorkMode_Auto;
            return true;
        case EFanClientWorkMode_Low:
            m_workMode = EFanClientWorkMode_Low;
            SpecifySetFanCtrlSpeed(A2F::EFanFpgaRunSpeed_L3, 28);
            return true;
        case EFanClientWorkMode_Middle:
            m_workMode = EFanClientWorkMode_Middle;
            SpecifySetFanCtrlSpeed(A2F::EFanFpgaRunSpeed_L6, 58);
            return true;
        case EFanClientWorkMode_High:
            m_workMode = EFanClientWorkMode_High;
            SpecifySetFanCtrlSpeed(A2F::EFanFpgaRunSpeed_L9, 100);
            return true;
        default:
            spdlog::error("CFanCtrlBoardSimulator::SetSingleFanCtrlInfo cannot recognize fan work type {}",
                          mode);
            m_fpgaRunMode = kRunModeLevels;
            setMaxSpeed();
            return false;
    }
}

bool CFpgaFanSimulator::UpdateSpeedByTemperature(float t) {
    // Over temperature the host's fixed levels give way to the automatic choice.
    if (t >= kAutoOffLowTemperature && m_workMode == EFanClientWorkMode_Low) {
        m_workMode = EFanClientWorkMode_Auto;
        updateChangeReason(EFanWorkModelChangeReason_OverTemperature);
    }
    if (t > kAutoOffAnyTemperature &&
        (m_workMode == EFanClientWorkMode_Low || m_workMode == EFanClientWorkMode_Middle)) {
        m_workMode = EFanClientWorkMode_Auto;
        updateChangeReason(EFanWorkModelChangeReason_OverTemperature);
    }
    if (m_workMode != EFanClientWorkMode_Auto) {
        return false;
    }
    bool found = false;
    A2F::EFanFpgaRunSpeed level = A2F::EFanFpgaRunSpeed_L2;
    for (const auto& th : thresholds()) {
        if (th.second <= t) {
            level = th.first;
            found = true;
        }
    }
    if (!found) {
        spdlog::error("fan match speed by temperature {} failed, reset max speed!!!", t);
        m_fpgaRunMode = kRunModeFull;
        setMaxSpeed();
        return true;
    }
    if (level == m_speedLevel) {
        return false;
    }
    auto duty = dutyTable().find(level);
    if (speedTable().count(level) == 0 || duty == dutyTable().end()) {
        spdlog::error("fanModeSpeedMap find {} failed", static_cast<int>(level));
        return false;
    }
    m_fpgaRunMode = kRunModeLevels;
    m_speedLevel = level;
    m_dutyCycle = duty->second;
    return true;
}
