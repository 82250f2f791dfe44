#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One message of a combined I2C transfer, as the kernel's I2C_RDWR request takes it.
struct I2cMessage {
    uint16_t address = 0;  // 7-bit bus address
    uint16_t flags = 0;    // kI2cRead, kI2cNoStart
    uint8_t* buffer = nullptr;
    uint16_t length = 0;
};
constexpr uint16_t kI2cRead = 0x0001;
constexpr uint16_t kI2cNoStart = 0x4000;

// One I2C bus device node. Real: "/dev/i2c-N" with combined transfers; emulated: the emulated
// devices of that bus, every transfer recorded.
class II2cBus {
  public:
    virtual ~II2cBus() = default;
    virtual bool open(const std::string& node) = 0;
    virtual bool isOpen() const = 0;
    // One combined transfer; false when the bus refuses it (no device answers, bus error).
    virtual bool transfer(std::vector<I2cMessage>& messages) = 0;
};

std::unique_ptr<II2cBus> createI2cBus();

// Bus number of a node name ("/dev/i2c-7" gives 7); -1 when the name has none.
int i2cBusNumber(const std::string& node);

}  // namespace platform
