#include "module/subBoard/mainBoard/CMainBoardSimulator.h"

#include <fstream>

#include "platform/DeviceRoot.h"
#include "platform/Gpio.h"

std::vector<uint8_t> CMainBoardSimulator::getNowGPIO() {
    std::lock_guard<std::mutex> lock(m_gpioMutex);
    if (!m_gpio) {
        std::vector<uint8_t> levels;
        for (int line : kIdGpioLines) {
            int level = 0;
            if (!platform::gpio().getLevel(line, level)) {
                level = 0;
            }
            levels.push_back(static_cast<uint8_t>(level != 0 ? 1 : 0));
        }
        m_gpio = levels;
    }
    return *m_gpio;
}

uint16_t CMainBoardSimulator::GetRkChipTemperature() {
    // The kernel reports thousandths of a degree.
    constexpr long kMilli = 1000;
    std::ifstream in(platform::devicePath(kRkThermalZone));
    long milli = 0;
    if (!(in >> milli) || milli < 0) {
        return 0;
    }
    return static_cast<uint16_t>(milli / kMilli);
}
