#pragma once

#include <cstdint>
#include <string>

namespace GetDeviceInfo {

// True when the file can be opened for reading.
bool FileExist(const std::string& path);

namespace GetDeviceId {
// The device model identifier from "/data/local/videoProcessor/defaultConfig.json" (cached once
// non-zero). A missing file is created as {"deviceId":35}; an unreadable or non-numeric value
// gives 0 and is read again next time.
int32_t& getNowDeviceIDByJson();
// Forgets the cached identifier (tests).
void resetCache();
// Models on which the device service answers receiver and monitor queries over HTTP and the
// library reboots and shuts down.
bool isServiceQueryModel(int32_t deviceId);
}  // namespace GetDeviceId

}  // namespace GetDeviceInfo
