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
    bool setLevel(int line, int level) override;
    bool getLevel(int line, int& level) override;
    std::map<int, int> levels();
};

IGpio& gpio();
void setGpio(IGpio* gpio);  // nullptr restores the default

}  // namespace platform
