#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/I2c.h"
#include "platform/emu/ChassisDescription.h"
#include "platform/emu/PmbusSupply.h"

namespace platform::emu {

// One message of a recorded transfer: what the ARM wrote, or what it read back.
struct I2cRecordedMessage {
    uint16_t address = 0;  // 7-bit
    uint16_t flags = 0;
    std::vector<uint8_t> bytes;
};

struct I2cRecordedTransfer {
    int bus = 0;
    bool acknowledged = false;  // a device answered
    std::vector<I2cRecordedMessage> messages;
};

// A device on an emulated bus. A write message gives its bytes; a read message asks for bytes.
class IEmulatedI2cDevice {
  public:
    virtual ~IEmulatedI2cDevice() = default;
    virtual void write(const uint8_t* data, size_t len) = 0;
    // False: the device does not acknowledge the read (the transfer fails).
    virtual bool read(uint8_t* data, size_t len) = 0;
};

// The usual register device: the first byte written selects a register, the bytes after it are
// stored from there on; reads give the bytes from the selected register on (auto-increment).
class EmulatedRegisterDevice : public IEmulatedI2cDevice {
  public:
    explicit EmulatedRegisterDevice(const std::map<uint8_t, std::vector<uint8_t>>& initial = {});
    void write(const uint8_t* data, size_t len) override;
    bool read(uint8_t* data, size_t len) override;
    uint8_t reg(uint8_t address) const { return m_registers[address]; }

  private:
    static constexpr size_t kRegisterCount = 256;
    uint8_t m_registers[kRegisterCount] = {};
    uint8_t m_selected = 0;
};

// A PMBus power supply on the supply bus: the byte written selects the command, a read gives its
// bytes; commands the supply does not know are not acknowledged.
class EmulatedPmbusDevice : public IEmulatedI2cDevice {
  public:
    explicit EmulatedPmbusDevice(std::shared_ptr<PmbusSupply> supply) : m_supply(std::move(supply)) {}
    void write(const uint8_t* data, size_t len) override;
    bool read(uint8_t* data, size_t len) override;

  private:
    std::shared_ptr<PmbusSupply> m_supply;
    uint8_t m_command = 0;
};

// Every emulated I2C bus and device of the chassis, with the record of all transfers.
class EmulatedI2cBuses {
  public:
    static EmulatedI2cBuses& instance();

    void load(const ChassisDescription& chassis);
    bool hasBus(int bus) const;
    // Places a device (replacing the one at that address).
    void attach(int bus, uint8_t address7, std::shared_ptr<IEmulatedI2cDevice> device);
    std::shared_ptr<IEmulatedI2cDevice> device(int bus, uint8_t address7) const;

    bool transfer(int bus, std::vector<I2cMessage>& messages);

    std::vector<I2cRecordedTransfer> records() const;
    void clearRecords();

    static constexpr size_t kMaxRecords = 65536;

  private:
    mutable std::mutex m_mutex;
    std::map<int, std::map<uint8_t, std::shared_ptr<IEmulatedI2cDevice>>> m_buses;
    std::deque<I2cRecordedTransfer> m_records;
};

}  // namespace platform::emu
