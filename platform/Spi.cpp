#include "platform/Spi.h"

#include "platform/DeviceRoot.h"
#include "platform/emu/EmulatedFpga.h"

#include <fcntl.h>
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

class RealSpiLink : public ISpiLink {
  public:
    ~RealSpiLink() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (m_irqFd >= 0) {
            ::close(m_irqFd);
        }
    }
    bool openBus(const std::string& node) override {
        m_fd = ::open(devicePath(node).c_str(), O_RDWR | O_CLOEXEC);
        return m_fd >= 0;
    }
    bool isOpen() const override { return m_fd >= 0; }
    bool setMode(uint32_t mode) override { return ::ioctl(m_fd, SPI_IOC_WR_MODE32, &mode) != -1; }
    bool getMode(uint32_t& mode) override { return ::ioctl(m_fd, SPI_IOC_RD_MODE32, &mode) != -1; }
    bool setBitsPerWord(uint8_t bits) override {
        return ::ioctl(m_fd, SPI_IOC_WR_BITS_PER_WORD, &bits) != -1;
    }
    bool getBitsPerWord(uint8_t& bits) override {
        return ::ioctl(m_fd, SPI_IOC_RD_BITS_PER_WORD, &bits) != -1;
    }
    bool setMaxSpeed(uint32_t hz) override { return ::ioctl(m_fd, SPI_IOC_WR_MAX_SPEED_HZ, &hz) != -1; }
    bool getMaxSpeed(uint32_t& hz) override { return ::ioctl(m_fd, SPI_IOC_RD_MAX_SPEED_HZ, &hz) != -1; }
    bool setChipSelect(uint8_t level) override { return ::ioctl(m_fd, kSpiChipSelectRequest, &level) >= 0; }
    bool transfer(const uint8_t* tx, uint8_t* rx, size_t len, uint32_t speedHz,
                  uint8_t bitsPerWord) override {
        spi_ioc_transfer tr{};
        tr.tx_buf = reinterpret_cast<uintptr_t>(tx);
        tr.rx_buf = reinterpret_cast<uintptr_t>(rx);
        tr.len = static_cast<uint32_t>(len);
        tr.speed_hz = speedHz;
        tr.bits_per_word = bitsPerWord;
        tr.delay_usecs = 0;
        tr.cs_change = 0;
        return ::ioctl(m_fd, SPI_IOC_MESSAGE(1), &tr) > 0;
    }
    bool openInterrupt(const std::string& node) override {
        m_irqFd = ::open(devicePath(node).c_str(), O_RDWR | O_CLOEXEC);
        if (m_irqFd < 0) {
            return false;
        }
        ::fcntl(m_irqFd, F_SETOWN, ::getpid());
        ::fcntl(m_irqFd, F_SETFL, ::fcntl(m_irqFd, F_GETFL) | O_ASYNC);
        return true;
    }

  private:
    int m_fd = -1;
    int m_irqFd = -1;
};

// The emulated bus keeps the settings the driver would, and moves every transfer through the
// emulated FPGA.
class EmulatedSpiLink : public ISpiLink {
  public:
    bool openBus(const std::string&) override {
        m_open = true;
        return true;
    }
    bool isOpen() const override { return m_open; }
    bool setMode(uint32_t mode) override { return m_open && (m_mode = mode, true); }
    bool getMode(uint32_t& mode) override { return m_open && (mode = m_mode, true); }
    bool setBitsPerWord(uint8_t bits) override { return m_open && (m_bits = bits, true); }
    bool getBitsPerWord(uint8_t& bits) override { return m_open && (bits = m_bits, true); }
    bool setMaxSpeed(uint32_t hz) override { return m_open && (m_speed = hz, true); }
    bool getMaxSpeed(uint32_t& hz) override { return m_open && (hz = m_speed, true); }
    bool setChipSelect(uint8_t level) override {
        if (!m_open) {
            return false;
        }
        emu::EmulatedFpga::instance().spiChipSelect(level);
        return true;
    }
    bool transfer(const uint8_t* tx, uint8_t* rx, size_t len, uint32_t, uint8_t) override {
        if (!m_open || len == 0) {
            return false;
        }
        emu::EmulatedFpga::instance().spiTransfer(tx, rx, len);
        return true;
    }
    bool openInterrupt(const std::string&) override {
        emu::EmulatedFpga::instance().setInterruptArmed(true);
        return true;
    }

  private:
    bool m_open = false;
    uint32_t m_mode = 0;
    uint8_t m_bits = 8;
    uint32_t m_speed = 0;
};

}  // namespace

std::unique_ptr<ISpiLink> createSpiLink() {
    if (isEmulated()) {
        return std::make_unique<EmulatedSpiLink>();
    }
    return std::make_unique<RealSpiLink>();
}

}  // namespace platform
