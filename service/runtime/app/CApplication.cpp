#include "runtime/app/CApplication.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "models/common/CDifferenceTypeFactory.h"
#include "platform/Clock.h"
#include "platform/DeviceRoot.h"
#include "runtime/log/CLog.h"
#include "utils/config/CConfigure.h"

CApplication theApp;

int CApplication::init(int& argc, char** argv) {
    CConfigure configure;
    std::string deviceName = CDifferenceTypeFactory::getInstance().getDeviceName();
    CLog::init(deviceName, configure.getLogDir());
    return 0;
}

namespace {
// Held open (and locked) until the process ends.
int g_lockFd = -1;
}  // namespace

void lockProgramFileWait() {
    spdlog::info("{},LINE={}", "lockProgramFileWait", 47);
    std::string path = platform::devicePath(kProgramLockFile);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        spdlog::info("can not open lock file:{}", path);
        return;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        spdlog::error("lock file have lock,can not use");
        platform::clock().sleepFor(std::chrono::seconds(kProgramLockRetrySeconds));
    }
    g_lockFd = fd;
    spdlog::info("{},LINE={}", "lockProgramFileWait", 65);
}

void releaseProgramFileLock() {
    if (g_lockFd >= 0) {
        ::close(g_lockFd);
        g_lockFd = -1;
    }
}
