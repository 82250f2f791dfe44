#pragma once

#include <ctime>
#include <string>

namespace platform {

// The battery-backed real-time clock ("/dev/rtc0", kept in UTC) and the system clock. The real
// implementation is used on the device; elsewhere the emulated one records what would have been
// set in the emulated state folder and never touches the host's clock.
class IRtcClock {
  public:
    virtual ~IRtcClock() = default;
    // Writes a UTC broken-down time into the RTC. False with the system's error text on failure.
    virtual bool setRtcTime(const std::tm& utc, std::string& error) = 0;
    // Sets the system clock to calendar seconds. False with the system's error text on failure.
    virtual bool setSystemTime(std::time_t seconds, std::string& error) = 0;
};

class RealRtcClock : public IRtcClock {
  public:
    bool setRtcTime(const std::tm& utc, std::string& error) override;
    bool setSystemTime(std::time_t seconds, std::string& error) override;
};

// Records the last RTC time in "<emulated>/rtc.json" and the last system-clock request in
// "<emulated>/systemClock.json".
class EmulatedRtcClock : public IRtcClock {
  public:
    bool setRtcTime(const std::tm& utc, std::string& error) override;
    bool setSystemTime(std::time_t seconds, std::string& error) override;

    static std::string rtcFile();
    static std::string systemClockFile();
};

// The process-wide clock device: real on the device when "/dev/rtc0" exists, emulated otherwise.
IRtcClock& rtcClock();
void setRtcClock(IRtcClock* clock);  // nullptr restores the default

}  // namespace platform
