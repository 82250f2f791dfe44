#include "module/base/simulator/CRTCAndSystemTime.h"

#include <chrono>
#include <string>

#include "platform/Clock.h"
#include "platform/Rtc.h"
#include "runtime/log/CLog.h"

std::tm CRTCAndSystemTime::GetCSTTime() const {
    std::time_t now = std::chrono::system_clock::to_time_t(platform::clock().wallNow());
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

bool CRTCAndSystemTime::SetRTCTime(std::tm& localTime) {
    std::time_t seconds = std::mktime(&localTime);
    if (seconds == static_cast<std::time_t>(-1)) {
        spdlog::error("CRTCAndSystemTime/SetRTCTime time cannot be converted");
        return false;
    }
    gmtime_r(&seconds, &localTime);
    std::string error;
    if (!platform::rtcClock().setRtcTime(localTime, error)) {
        spdlog::error("CRTCAndSystemTime/SetRTCTime {}", error);
        return false;
    }
    return true;
}

bool CRTCAndSystemTime::SetCSTTime(std::tm localTime) {
    std::time_t seconds = std::mktime(&localTime);
    if (seconds == static_cast<std::time_t>(-1)) {
        spdlog::error("CRTCAndSystemTime/SetCSTTime time cannot be converted");
        return false;
    }
    std::string error;
    bool ok = platform::rtcClock().setSystemTime(seconds, error);
    spdlog::debug("CRTCAndSystemTime/SetCSTTime ret = {}", ok ? 0 : -1);
    if (!ok) {
        spdlog::error("CRTCAndSystemTime/SetCSTTime {}", error);
    }
    return ok;
}
