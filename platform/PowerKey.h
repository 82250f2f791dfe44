#pragma once

#include <csignal>

namespace platform {

// The device's power key ("/dev/power_key"): a process registers its id with one ioctl and the
// driver then signals every press with SIGUSR1.
constexpr const char* kPowerKeyNode = "/dev/power_key";
constexpr int kPowerKeySignal = SIGUSR1;

class IPowerKey {
  public:
    virtual ~IPowerKey() = default;
    // False when the node cannot be opened or the driver refuses the registration.
    virtual bool registerProcess(int pid) = 0;
};

class RealPowerKey : public IPowerKey {
  public:
    // Write direction, type 'k', number 1, a 4-byte argument (the process id).
    static constexpr unsigned long kRegisterRequest = 0x40046B01;
    bool registerProcess(int pid) override;
};

// Accepts every registration and leaves the registered id in "<root>/emulated/power_key.pid", so
// a tester knows where to send the presses (kill -USR1).
class EmulatedPowerKey : public IPowerKey {
  public:
    bool registerProcess(int pid) override;
};

IPowerKey& powerKey();
void setPowerKey(IPowerKey* key);  // nullptr restores the default

}  // namespace platform
