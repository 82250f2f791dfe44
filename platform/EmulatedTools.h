#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/CommandRunner.h"

namespace platform {

// Mimics of the device's process and sysfs tools for the emulated command runner:
// - "pgrep -x NAME" and "kill -9 PID" over the emulated process table
//   "<root>/emulated/processes.json" ({"TrellanService": 4321, ...});
// - "sh -c 'echo VALUE > /sys/...'" writes VALUE and a line feed into the fake sysfs tree under
//   the device root (other shell lines are only recorded).
void addDeviceToolMimics(std::map<std::string, EmulatedCommandRunner::Handler>& handlers);

// Appends one argument vector as a JSON array line to "<root>/emulated/commands.log". Nothing is
// written while the root is the host's own "/".
void appendCommandLog(const std::vector<std::string>& argv);

// The emulated process table's file.
std::string emulatedProcessTablePath();

}  // namespace platform
