#pragma once

#include <cstdint>
#include <vector>

#include "core/frame/SFrameWrapper.h"

enum tagECentralControlCmdType : uint8_t {
    // Restores the boards' button, timed and monitor command lists and the day's scheduled tasks.
    ECentralControlCmdType_PowerOn = 1,
    // Brings the central-control outputs back to their neutral state (factory reset, backup import).
    ECentralControlCmdType_Reset = 3,
};

// One central-control job, run on the caller's thread.
class CCentralCentrolWorker {
  public:
    CCentralCentrolWorker(tagECentralControlCmdType cmd, uint16_t value, const tagSInterface& iface)
        : m_cmd(cmd), m_value(value), m_interface(iface) {}

    void run();

    // The jobs run since start, oldest first. The command lists and relay frames come with the
    // central-control board's own model; until then this shows which jobs reached it.
    static std::vector<tagECentralControlCmdType> commandsRun();
    static void clearCommandsRun();

  private:
    tagECentralControlCmdType m_cmd;
    uint16_t m_value;
    tagSInterface m_interface;
};
