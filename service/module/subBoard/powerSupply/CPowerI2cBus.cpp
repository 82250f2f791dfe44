#include "module/subBoard/powerSupply/CPowerI2cBus.h"

#include <vector>

#include <spdlog/spdlog.h>

namespace {
constexpr size_t kMaxRead = 0xFFFF;
}

CPowerI2cBus::CPowerI2cBus(std::string node) : m_node(std::move(node)) {}

int CPowerI2cBus::ReadByte(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) {
    if (buffer == nullptr || length == 0 || length > kMaxRead) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bus) {
        m_bus = platform::createI2cBus();
    }
    if (!m_bus->isOpen() && !m_bus->open(m_node)) {
        if (!m_openFailedLogged) {
            spdlog::error("can't open {}", m_node);
            m_openFailedLogged = true;
        }
        return -1;
    }
    // Read into a scratch buffer so a failed transfer leaves the caller's bytes alone.
    std::vector<uint8_t> in(length);
    uint8_t out = command;
    std::vector<platform::I2cMessage> messages(2);
    messages[0].address = static_cast<uint16_t>(address8 >> 1);
    messages[0].buffer = &out;
    messages[0].length = 1;
    messages[1].address = static_cast<uint16_t>(address8 >> 1);
    messages[1].flags = platform::kI2cRead;
    messages[1].buffer = in.data();
    messages[1].length = static_cast<uint16_t>(length);
    if (!m_bus->transfer(messages)) {
        return -1;
    }
    std::copy(in.begin(), in.end(), buffer);
    return 0;
}
