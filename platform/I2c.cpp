#include "platform/I2c.h"

#include "platform/DeviceRoot.h"
#include "platform/emu/EmulatedI2c.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

class RealI2cBus : public II2cBus {
  public:
    ~RealI2cBus() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool open(const std::string& node) override {
        m_fd = ::open(devicePath(node).c_str(), O_RDWR | O_CLOEXEC);
        return m_fd >= 0;
    }
    bool isOpen() const override { return m_fd >= 0; }
    bool transfer(std::vector<I2cMessage>& messages) override {
        std::vector<i2c_msg> msgs(messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            msgs[i].addr = messages[i].address;
            msgs[i].flags = messages[i].flags;
            msgs[i].len = messages[i].length;
            msgs[i].buf = messages[i].buffer;
        }
        i2c_rdwr_ioctl_data data{};
        data.msgs = msgs.data();
        data.nmsgs = static_cast<uint32_t>(msgs.size());
        return ::ioctl(m_fd, I2C_RDWR, &data) >= 0;
    }

  private:
    int m_fd = -1;
};

class EmulatedI2cBus : public II2cBus {
  public:
    bool open(const std::string& node) override {
        m_bus = i2cBusNumber(node);
        if (m_bus < 0 || !emu::EmulatedI2cBuses::instance().hasBus(m_bus)) {
            m_bus = -1;
            errno = ENOENT;
            return false;
        }
        return true;
    }
    bool isOpen() const override { return m_bus >= 0; }
    bool transfer(std::vector<I2cMessage>& messages) override {
        if (m_bus < 0) {
            errno = EBADF;
            return false;
        }
        if (!emu::EmulatedI2cBuses::instance().transfer(m_bus, messages)) {
            errno = ENXIO;
            return false;
        }
        return true;
    }

  private:
    int m_bus = -1;
};

}  // namespace

std::unique_ptr<II2cBus> createI2cBus() {
    if (isEmulated()) {
        return std::make_unique<EmulatedI2cBus>();
    }
    return std::make_unique<RealI2cBus>();
}

int i2cBusNumber(const std::string& node) {
    auto dash = node.rfind('-');
    if (dash == std::string::npos || dash + 1 >= node.size()) {
        return -1;
    }
    char* end = nullptr;
    long n = std::strtol(node.c_str() + dash + 1, &end, 10);
    if (end == nullptr || *end != '\0' || n < 0) {
        return -1;
    }
    return static_cast<int>(n);
}

}  // namespace platform
