#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every fixed device path ("/data/local/...", "/dev/...", "/tmp/my_program.lock") is resolved
// through here. On the device the root is "/"; elsewhere it comes from DEVICE_ROOT, so a
// development machine or a test keeps all device state inside one folder.
std::string deviceRoot();

// Joins the device root and an absolute device path. A relative path is returned unchanged.
std::string devicePath(std::string_view absolutePath);

// Replaces the root for this process (tests give each case its own root). An empty text
// goes back to DEVICE_ROOT (or "/").
void setDeviceRoot(std::string root);

// True when the platform facilities must be emulated: DEVICE_EMULATED=1, or the process does not
// run on the device (no Android system partition under the real root).
bool isEmulated();

// Folder of the emulated facilities' state ("<root>/emulated").
std::string emulatedStateDir();

}  // namespace platform
