#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Kernel attribute files under "/sys". Reads go to the device path, so on a development machine
// they read the fake tree under the device root ("<root>/sys/class/net/eth1/operstate", ...).

// First blank-separated word of the file; nullopt when it cannot be opened.
std::optional<std::string> readSysfsWord(const std::string& devicePath);

// Argument vector of one attribute write, "echo VALUE > PATH" for the platform shell. Only fixed
// paths below "/sys/" and plain values (letters, digits, '_', '-') are accepted; anything else gives
// an empty vector. Run through the command runner: the emulated one writes into the fake tree.
std::vector<std::string> sysfsWriteCommand(const std::string& value, const std::string& devicePath);

}  // namespace platform
