#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/I2c.h"

// One I2C bus of the processor board: a register read and a block write, each one combined
// transfer. Addresses are given in 8-bit form (the 7-bit bus address shifted left by one).
class CIICBase {
  public:
    explicit CIICBase(std::string devicePath);
    virtual ~CIICBase();
    CIICBase(const CIICBase&) = delete;
    CIICBase& operator=(const CIICBase&) = delete;

    // Reads count bytes from a register; 0 on success, -1 on failure.
    int ReadByte(uint8_t devAddr, uint8_t regAddr, uint8_t* dest, size_t count);
    // Writes count bytes; 0 on success, -1 on failure.
    int WriteByte(uint8_t devAddr, const uint8_t* data, size_t count);

    const std::string& path() const { return m_path; }
    bool isOpen() const { return m_bus && m_bus->isOpen(); }

    static uint16_t busAddress(uint8_t address8) { return static_cast<uint16_t>((address8 >> 1) & 0x7F); }

  private:
    std::string m_path;
    std::unique_ptr<platform::II2cBus> m_bus;
    std::mutex m_mutex;
};

// Bus 2: the power supply modules' management interface.
class CIIC : public CIICBase {
  public:
    static constexpr const char* kNode = "/dev/i2c-2";
    CIIC() : CIICBase(kNode) {}
};

// Bus 7: the main board's power-control device and chip detection.
class CIIC7 : public CIICBase {
  public:
    static constexpr const char* kNode = "/dev/i2c-7";
    CIIC7() : CIICBase(kNode) {}
};

#include "runtime/common/CSingleton.h"

// Output threads reach the buses until the very end of the process: the bus objects stay.
template <>
inline CIIC& CSingleton<CIIC>::getInstance() {
    static CIIC* instance = new CIIC();
    return *instance;
}

template <>
inline CIIC7& CSingleton<CIIC7>::getInstance() {
    static CIIC7* instance = new CIIC7();
    return *instance;
}
