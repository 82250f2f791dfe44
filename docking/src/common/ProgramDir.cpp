#include "ProgramDir.h"

#include <unistd.h>

#include <cstdlib>

namespace {
constexpr size_t kExeLinkBytes = 512;
}

std::string dockingProgramDir() {
    if (const char* dir = std::getenv("QRDPD_PROGRAM_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    char buffer[kExeLinkBytes + 1] = {};
    ssize_t n = ::readlink("/proc/self/exe", buffer, kExeLinkBytes);
    if (n <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
