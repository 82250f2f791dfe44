#include "platform/PortOverride.h"

#include <cstdlib>

namespace platform {
namespace {

constexpr long kLargestPort = 65535;

}  // namespace

int portFromEnvironment(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    long port = std::strtol(text, &end, 10);
    if (*end != '\0' || port < 1 || port > kLargestPort) {
        return fallback;
    }
    return static_cast<int>(port);
}

}  // namespace platform
