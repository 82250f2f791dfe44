#include "GetDeviceInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "PDCommon.h"
#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"

namespace GetDeviceInfo {
namespace {
constexpr const char* kConfigPath = "/data/local/videoProcessor/defaultConfig.json";
constexpr const char* kDeviceIdKey = "deviceId";
constexpr int32_t kDefaultDeviceId = 35;
constexpr const char* kDefaultConfig = "{\"deviceId\":35}";
constexpr uint32_t kServiceQueryModels[] = {35, 39, 41};

int32_t g_deviceId = 0;
}  // namespace

bool FileExist(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

namespace GetDeviceId {

int32_t& getNowDeviceIDByJson() {
    if (g_deviceId != 0) {
        return g_deviceId;
    }
    auto path = platform::devicePath(kConfigPath);
    if (FileExist(path)) {
        std::ifstream in(path);
        // Invalid JSON is an identifier of 0, never an exception out of start-up.
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_object() && doc.contains(kDeviceIdKey)) {
            const auto& v = doc[kDeviceIdKey];
            if (v.is_number()) {
                // A fraction is dropped; a value beyond 32 bits ends at the nearest limit.
                g_deviceId = PDCommon::saturatingCast<int32_t>(v.get<double>());
            }
        }
        return g_deviceId;
    }
    if (!platform::writeFileAtomic(path, kDefaultConfig)) {
        spdlog::warn("Cannot create {}", path);
    }
    g_deviceId = kDefaultDeviceId;
    return g_deviceId;
}

void resetCache() {
    g_deviceId = 0;
}

bool isServiceQueryModel(int32_t deviceId) {
    for (auto model : kServiceQueryModels) {
        if (static_cast<uint32_t>(deviceId) == model) {
            return true;
        }
    }
    return false;
}

}  // namespace GetDeviceId
}  // namespace GetDeviceInfo
