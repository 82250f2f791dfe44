#include "core/channel/CIICBase.h"

#include <cstdio>
#include <vector>

#include <spdlog/spdlog.h>

namespace {
// One transfer moves at most what the kernel's message length field holds.
constexpr size_t kMaxCount = 0xFFFF;
}  // namespace

CIICBase::CIICBase(std::string devicePath) : m_path(std::move(devicePath)), m_bus(platform::createI2cBus()) {
    if (!m_bus->open(m_path)) {
        spdlog::info("can't open {}", m_path);
    }
}

CIICBase::~CIICBase() = default;

int CIICBase::ReadByte(uint8_t devAddr, uint8_t regAddr, uint8_t* dest, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bus->isOpen()) {
        spdlog::info("can't open {}", m_path);
        return -1;
    }
    if (dest == nullptr || count == 0 || count > kMaxCount) {
        return -1;
    }
    uint8_t reg = regAddr;
    std::vector<platform::I2cMessage> messages(2);
    messages[0].address = busAddress(devAddr);
    messages[0].buffer = &reg;
    messages[0].length = 1;
    messages[1].address = busAddress(devAddr);
    messages[1].flags = platform::kI2cRead | platform::kI2cNoStart;
    messages[1].buffer = dest;
    messages[1].length = static_cast<uint16_t>(count);
    if (!m_bus->transfer(messages)) {
        std::printf("ioctl(I2C_RDWR) in i2c_read devAddr %d regAddr %d", devAddr, regAddr);
        return -1;
    }
    return 0;
}

int CIICBase::WriteByte(uint8_t devAddr, const uint8_t* data, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bus->isOpen()) {
        spdlog::info("can't open {}", m_path);
        return -1;
    }
    if (data == nullptr || count == 0 || count > kMaxCount) {
        return -1;
    }
    // The kernel's message takes a writable buffer; a copy keeps the caller's bytes constant.
    std::vector<uint8_t> copy(data, data + count);
    std::vector<platform::I2cMessage> messages(1);
    messages[0].address = busAddress(devAddr);
    messages[0].buffer = copy.data();
    messages[0].length = static_cast<uint16_t>(count);
    if (!m_bus->transfer(messages)) {
        std::printf("ioctl(I2C_RDWR) in i2c_write %d \r\n", devAddr);
        return -1;
    }
    return 0;
}
