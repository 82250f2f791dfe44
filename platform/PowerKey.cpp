#include "platform/PowerKey.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"

namespace platform {
namespace {

std::atomic<IPowerKey*> g_powerKey{nullptr};

}  // namespace

bool RealPowerKey::registerProcess(int pid) {
    int fd = ::open(devicePath(kPowerKeyNode).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int32_t id = pid;
    int rc = ::ioctl(fd, kRegisterRequest, &id);
    ::close(fd);
    return rc >= 0;
}

bool EmulatedPowerKey::registerProcess(int pid) {
    return writeFileAtomic(emulatedStateDir() + "/power_key.pid", std::to_string(pid) + "\n");
}

IPowerKey& powerKey() {
    IPowerKey* k = g_powerKey.load();
    if (k != nullptr) {
        return *k;
    }
    if (isEmulated()) {
        static EmulatedPowerKey emulated;
        return emulated;
    }
    static RealPowerKey real;
    return real;
}

void setPowerKey(IPowerKey* key) {
    g_powerKey.store(key);
}

}  // namespace platform
