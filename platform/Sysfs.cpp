#include "platform/Sysfs.h"

#include <fstream>

#include "platform/DeviceRoot.h"

namespace platform {
namespace {

bool plainValue(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool plainSysfsPath(const std::string& path) {
    if (path.rfind("/sys/", 0) != 0 || path.find("..") != std::string::npos) {
        return false;
    }
    for (char c : path) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.' || c == '/';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> readSysfsWord(const std::string& path) {
    std::ifstream in(devicePath(path));
    if (!in) {
        return std::nullopt;
    }
    std::string word;
    in >> word;
    return word;
}

std::vector<std::string> sysfsWriteCommand(const std::string& value, const std::string& path) {
    if (!plainValue(value) || !plainSysfsPath(path)) {
        return {};
    }
    return {"sh", "-c", "echo " + value + " > " + path};
}

}  // namespace platform
