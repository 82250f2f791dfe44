#pragma once

// Single GPIO lines of the main board (hardware identity, serial-port pins, chip resets).
class CGpioOpt {
  public:
    // 1 when the line was set, -1 when the driver could not be reached or refused the request.
    static int gpioSet(int gpio, bool level);
    // The line's level, or -1 when it cannot be read.
    static int Get(int gpio);
};
