#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The I2C bus the power supplies sit on, as the supply readers see it: one combined transfer
// (write the command byte, read len bytes). 0 on success, -1 when nothing answered; the buffer is
// left alone on failure.
class IPowerBus {
  public:
    virtual ~IPowerBus() = default;
    virtual int ReadByte(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) = 0;
};

// All supply readers of the process share one bus object; its own mutex serialises the transfers.
// By default it is the I2C bus 2 device node; tests install their own.
std::shared_ptr<IPowerBus> powerBus();
void setPowerBus(std::shared_ptr<IPowerBus> bus);
