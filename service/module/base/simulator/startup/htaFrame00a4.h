#pragma once

#include <array>
#include <cstdint>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// Power commands of the host: 00a401 (accepted, no effect), 00a402 reboot, 00a403 power-on
// mode, 00a405 shut-down. None is answered with a frame.
namespace powerCommands {
constexpr size_t kPatternSize = 16;
// Setting name of the confirmation pattern reboot and shut-down carry (the host software's too).
constexpr const char* kPatternSetting = "powerCommandPattern";
// Delay byte of the reboot request to the power controller.
constexpr uint8_t kRebootDelay = 5;

// The confirmation pattern in force (the setting, or the default both sides ship with).
std::array<uint8_t, kPatternSize> confirmationPattern();
}  // namespace powerCommands

class CHostToArmFrame00a401 : public CHostToArmFrame00 {
  public:
    explicit CHostToArmFrame00a401(std::string className) : CHostToArmFrame00(std::move(className)) {}
    FrameList localProcess() override { return {}; }
};

class CHostToArmFrame00a402 : public CHostToArmFrame00 {
  public:
    explicit CHostToArmFrame00a402(std::string className) : CHostToArmFrame00(std::move(className)) {}
    FrameList localProcess() override;
};

class CHostToArmFrame00a403 : public CHostToArmFrame00 {
  public:
    explicit CHostToArmFrame00a403(std::string className) : CHostToArmFrame00(std::move(className)) {}
    FrameList localProcess() override;
};

class CHostToArmFrame00a405 : public CHostToArmFrame00 {
  public:
    explicit CHostToArmFrame00a405(std::string className) : CHostToArmFrame00(std::move(className)) {}
    FrameList localProcess() override;
};
