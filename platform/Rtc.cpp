#include "platform/Rtc.h"

#include <fcntl.h>
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"

namespace platform {
namespace {

constexpr const char* kRtcDevice = "/dev/rtc0";

std::atomic<IRtcClock*> g_override{nullptr};

}  // namespace

bool RealRtcClock::setRtcTime(const std::tm& utc, std::string& error) {
    int fd = ::open(devicePath(kRtcDevice).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("open rtc: ") + std::strerror(errno);
        return false;
    }
    struct rtc_time rt {};
    rt.tm_sec = utc.tm_sec;
    rt.tm_min = utc.tm_min;
    rt.tm_hour = utc.tm_hour;
    rt.tm_mday = utc.tm_mday;
    rt.tm_mon = utc.tm_mon;
    rt.tm_year = utc.tm_year;
    bool ok = ::ioctl(fd, RTC_SET_TIME, &rt) == 0;
    if (!ok) {
        error = std::string("ioctl set time: ") + std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

bool RealRtcClock::setSystemTime(std::time_t seconds, std::string& error) {
    struct timeval tv {};
    tv.tv_sec = seconds;
    tv.tv_usec = 0;
    if (::settimeofday(&tv, nullptr) != 0) {
        error = std::string("settimeofday: ") + std::strerror(errno);
        return false;
    }
    return true;
}

std::string EmulatedRtcClock::rtcFile() {
    return emulatedStateDir() + "/rtc.json";
}

std::string EmulatedRtcClock::systemClockFile() {
    return emulatedStateDir() + "/systemClock.json";
}

bool EmulatedRtcClock::setRtcTime(const std::tm& utc, std::string& error) {
    std::ostringstream out;
    out << "{\"mday\":" << utc.tm_mday << ",\"hour\":" << utc.tm_hour << ",\"min\":" << utc.tm_min
        << ",\"mon\":" << utc.tm_mon << ",\"sec\":" << utc.tm_sec << ",\"year\":" << utc.tm_year << "}";
    if (!writeFileAtomic(rtcFile(), out.str())) {
        error = "emulated rtc not writable";
        return false;
    }
    return true;
}

bool EmulatedRtcClock::setSystemTime(std::time_t seconds, std::string& error) {
    if (!writeFileAtomic(systemClockFile(),
                         "{\"seconds\":" + std::to_string(static_cast<long long>(seconds)) + "}")) {
        error = "emulated system clock not writable";
        return false;
    }
    return true;
}

IRtcClock& rtcClock() {
    if (IRtcClock* c = g_override.load()) {
        return *c;
    }
    static RealRtcClock real;
    static EmulatedRtcClock emulated;
    struct stat st {};
    if (!isEmulated() && ::stat(devicePath(kRtcDevice).c_str(), &st) == 0) {
        return real;
    }
    return emulated;
}

void setRtcClock(IRtcClock* clock) {
    g_override.store(clock);
}

}  // namespace platform
