#pragma once

#include <map>

namespace platform {

// Single GPIO lines of the main board's GPIO driver ("/dev/universalGpio": a 3-byte record of
// line number low byte, high byte and level). The emulated driver keeps the levels in
// "<root>/emulated/gpio.json" ({"83":1,...}); lines never set read as 0.
class IGpio {
  public:
    virtual ~IGpio() = default;
    // False when the driver cannot be reached or refuses the request.
    virtual bool setLevel(int line, int level) = 0;
    virtual bool getLevel(int line, int& level) = 0;
};

class EmulatedGpio : public IGpio {
  public:
    // `stateFile`: the levels' file name in the emulated state folder.
    explicit EmulatedGpio(const char* stateFile = "gpio.json") : m_stateFile(stateFile) {}
    bool setLevel(int line, int level) override;
    bool getLevel(int line, int& level) override;
    std::map<int, int> levels();

  private:
    const char* m_stateFile;
};

IGpio& gpio();
void setGpio(IGpio* gpio);  // nullptr restores the default

// The power-control driver ("/dev/gpio_ctrl_power") that switches the device's supply lines 43 and
// 44 and samples line 43 as the power state. Same 3-byte record as the main board's driver (the
// line numbers fit the first byte, so the second is 0). Emulated levels live beside the others in
// "<root>/emulated/gpio_ctrl_power.json".
constexpr const char* kPowerGpioNode = "/dev/gpio_ctrl_power";
IGpio& powerGpio();
void setPowerGpio(IGpio* gpio);  // nullptr restores the default

}  // namespace platform
