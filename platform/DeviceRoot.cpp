#include "platform/DeviceRoot.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace platform {
namespace {

std::mutex g_rootMutex;
std::string g_overrideRoot;

std::string rootFromEnvironment() {
    const char* env = std::getenv("DEVICE_ROOT");
    if (env == nullptr || *env == '\0') {
        return "/";
    }
    return env;
}

std::string stripTrailingSlashes(std::string root) {
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

}  // namespace

std::string deviceRoot() {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    if (!g_overrideRoot.empty()) {
        return g_overrideRoot;
    }
    return stripTrailingSlashes(rootFromEnvironment());
}

std::string devicePath(std::string_view absolutePath) {
    if (absolutePath.empty() || absolutePath.front() != '/') {
        return std::string(absolutePath);
    }
    std::string root = deviceRoot();
    if (root == "/") {
        return std::string(absolutePath);
    }
    return root + std::string(absolutePath);
}

void setDeviceRoot(std::string root) {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_overrideRoot = root.empty() ? std::string() : stripTrailingSlashes(std::move(root));
}

bool isEmulated() {
    const char* env = std::getenv("DEVICE_EMULATED");
    if (env != nullptr && std::string_view(env) == "1") {
        return true;
    }
    struct stat st {};
    return ::stat("/system/build.prop", &st) != 0;
}

std::string emulatedStateDir() {
    return devicePath("/emulated");
}

}  // namespace platform
