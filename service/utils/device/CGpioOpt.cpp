#include "utils/device/CGpioOpt.h"

#include "platform/Gpio.h"
#include "runtime/log/CLog.h"

int CGpioOpt::gpioSet(int gpio, bool level) {
    if (!platform::gpio().setLevel(gpio, level ? 1 : 0)) {
        spdlog::error("open universalGpio error");
        return -1;
    }
    spdlog::info("CGpioOpt::gpioSet gpio:{},value:{}", gpio, level);
    return 1;
}

int CGpioOpt::Get(int gpio) {
    int level = 0;
    if (!platform::gpio().getLevel(gpio, level)) {
        spdlog::error("CGpioOpt::Get can not read gpio {}", gpio);
        return -1;
    }
    return static_cast<unsigned char>(level);
}
