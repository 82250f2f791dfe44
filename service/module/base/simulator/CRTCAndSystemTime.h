#pragma once

#include <ctime>

// Sets and reads the device's clocks: the system clock and the battery-backed RTC (kept in UTC).
// "CST" in the names stands for the device's local time.
class CRTCAndSystemTime {
  public:
    // The current local time, broken down.
    std::tm GetCSTTime() const;
    // Sets the system clock from a local broken-down time. False when it could not be set.
    bool SetCSTTime(std::tm localTime);
    // Sets the RTC from a local broken-down time; on return the argument holds the same instant as
    // UTC. False when it could not be set.
    bool SetRTCTime(std::tm& localTime);
};
