#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The SPI bus to the FPGA and the FPGA's interrupt line. On the device these are the spidev node
// (mode, word size and speed requests, full-duplex message transfers, and the controller driver's
// own chip-select request) and the interrupt node, which sends SIGIO to its owning process on
// every FPGA interrupt once asynchronous notification is on. Emulated, the same calls reach the
// emulated FPGA, and its interrupt is delivered as SIGIO to this process as well.
class ISpiLink {
  public:
    virtual ~ISpiLink() = default;

    virtual bool openBus(const std::string& node) = 0;
    virtual bool isOpen() const = 0;
    virtual bool setMode(uint32_t mode) = 0;
    virtual bool getMode(uint32_t& mode) = 0;
    virtual bool setBitsPerWord(uint8_t bits) = 0;
    virtual bool getBitsPerWord(uint8_t& bits) = 0;
    virtual bool setMaxSpeed(uint32_t hz) = 0;
    virtual bool getMaxSpeed(uint32_t& hz) = 0;
    // The controller driver's chip-select request (1 raises, 0 lowers).
    virtual bool setChipSelect(uint8_t level) = 0;
    // One full-duplex transfer of len bytes; true when the driver reports a positive count.
    virtual bool transfer(const uint8_t* tx, uint8_t* rx, size_t len, uint32_t speedHz,
                          uint8_t bitsPerWord) = 0;

    // Opens the interrupt node and switches it to asynchronous notification with this process as
    // owner, so each interrupt arrives as SIGIO.
    virtual bool openInterrupt(const std::string& node) = 0;
};

// A new link of the kind this machine has (the emulated one when the platform is emulated).
std::unique_ptr<ISpiLink> createSpiLink();

// Chip-select request of the SPI controller driver: type 'k', number 6, one-byte argument.
constexpr unsigned long kSpiChipSelectRequest = 0x40016B06UL;

}  // namespace platform
