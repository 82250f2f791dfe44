#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "module/subBoard/powerSupply/IPowerBus.h"
#include "platform/I2c.h"

// The supply bus over an I2C bus device node: each read is one combined transfer (write the
// command byte, then read). The node is opened on first use; a node that cannot be opened makes
// every read fail, logged once.
class CPowerI2cBus : public IPowerBus {
  public:
    static constexpr const char* kSupplyBusNode = "/dev/i2c-2";

    explicit CPowerI2cBus(std::string node = kSupplyBusNode);
    int ReadByte(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) override;

  private:
    std::mutex m_mutex;
    std::string m_node;
    std::unique_ptr<platform::II2cBus> m_bus;
    bool m_openFailedLogged = false;
};
