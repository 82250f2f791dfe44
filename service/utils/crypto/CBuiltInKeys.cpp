#include "utils/crypto/CBuiltInKeys.h"

#include <fstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/DeviceRoot.h"

namespace {
// The host software enciphers with the same text; both sides must keep it equal.
constexpr const char* kDefaultHostProtocolAesKey = "Tr3llan#HostLink";
constexpr size_t kAesKeyLength = 16;
}  // namespace

std::string CBuiltInKeys::getText(const std::string& name, const std::string& fallback) {
    std::ifstream in(platform::devicePath(kSettingsFile));
    if (!in) {
        return fallback;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        spdlog::warn("built-in key settings cannot be read; defaults stay in force");
        return fallback;
    }
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) {
        return fallback;
    }
    return it->get<std::string>();
}

std::string CBuiltInKeys::hostProtocolAesKey() {
    std::string key = getText(kHostProtocolAesKeyName, kDefaultHostProtocolAesKey);
    if (key.size() != kAesKeyLength) {
        spdlog::warn("host protocol key setting has the wrong length; the default stays in force");
        return kDefaultHostProtocolAesKey;
    }
    return key;
}

std::string CBuiltInKeys::parameterBackupKey() {
    std::string key = getText(kParameterBackupKeyName, kDefaultHostProtocolAesKey);
    if (key.size() != kAesKeyLength) {
        spdlog::warn("parameter backup key setting has the wrong length; the default stays in force");
        return kDefaultHostProtocolAesKey;
    }
    return key;
}
