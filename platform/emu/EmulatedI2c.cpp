#include "platform/emu/EmulatedI2c.h"
#include "platform/emu/EmulatedPowerMcu.h"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace platform::emu {
namespace {
constexpr int kPowerSupplyBus = 2;
}  // namespace

EmulatedRegisterDevice::EmulatedRegisterDevice(const std::map<uint8_t, std::vector<uint8_t>>& initial) {
    for (auto& [reg, bytes] : initial) {
        size_t at = reg;
        for (uint8_t b : bytes) {
            if (at >= kRegisterCount) {
                break;
            }
            m_registers[at++] = b;
        }
    }
}

void EmulatedRegisterDevice::write(const uint8_t* data, size_t len) {
    if (len == 0) {
        return;
    }
    m_selected = data[0];
    for (size_t i = 1; i < len; ++i) {
        m_registers[static_cast<uint8_t>(m_selected + i - 1)] = data[i];
    }
}

bool EmulatedRegisterDevice::read(uint8_t* data, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        data[i] = m_registers[static_cast<uint8_t>(m_selected + i)];
    }
    return true;
}

void EmulatedPmbusDevice::write(const uint8_t* data, size_t len) {
    if (len > 0) {
        m_command = data[0];
    }
}

bool EmulatedPmbusDevice::read(uint8_t* data, size_t len) {
    return m_supply && m_supply->read(m_command, data, len);
}

EmulatedI2cBuses& EmulatedI2cBuses::instance() {
    static EmulatedI2cBuses* buses = [] {
        auto* b = new EmulatedI2cBuses();
        ChassisDescription d;
        std::string error;
        if (!ChassisDescription::loadFromDeviceRoot(d, error)) {
            spdlog::error("emulated chassis: {}; the built-in chassis is used", error);
            d = ChassisDescription::defaults();
        }
        b->load(d);
        return b;
    }();
    return *buses;
}

void EmulatedI2cBuses::load(const ChassisDescription& chassis) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buses.clear();
    m_records.clear();
    for (int bus : chassis.i2cBuses) {
        m_buses[bus];
    }
    for (auto& d : chassis.i2cDevices) {
        auto it = m_buses.find(d.bus);
        if (it == m_buses.end()) {
            continue;
        }
        if (d.kind == EmulatedPowerMcu::kKind) {
            it->second[d.address] = std::make_shared<EmulatedPowerMcu>();
        } else {
            it->second[d.address] = std::make_shared<EmulatedRegisterDevice>(d.registers);
        }
    }
    // Power supplies listed by their 8-bit address sit on the supply bus.
    PmbusSupplyBus supplies;
    supplies.loadFromChassis(chassis.extra);
    for (unsigned address8 = 0; address8 <= 0xFF; ++address8) {
        if (auto supply = supplies.supply(static_cast<uint8_t>(address8))) {
            m_buses[kPowerSupplyBus][static_cast<uint8_t>(address8 >> 1)] =
                std::make_shared<EmulatedPmbusDevice>(supply);
        }
    }
}

bool EmulatedI2cBuses::hasBus(int bus) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buses.count(bus) != 0;
}

void EmulatedI2cBuses::attach(int bus, uint8_t address7, std::shared_ptr<IEmulatedI2cDevice> device) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buses[bus][address7] = std::move(device);
}

std::shared_ptr<IEmulatedI2cDevice> EmulatedI2cBuses::device(int bus, uint8_t address7) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto b = m_buses.find(bus);
    if (b == m_buses.end()) {
        return nullptr;
    }
    auto d = b->second.find(address7);
    return d == b->second.end() ? nullptr : d->second;
}

bool EmulatedI2cBuses::transfer(int bus, std::vector<I2cMessage>& messages) {
    std::lock_guard<std::mutex> lock(m_mutex);
    I2cRecordedTransfer rec;
    rec.bus = bus;
    bool ok = true;
    auto b = m_buses.find(bus);
    for (auto& m : messages) {
        I2cRecordedMessage rm;
        rm.address = m.address;
        rm.flags = m.flags;
        std::shared_ptr<IEmulatedI2cDevice> dev;
        if (b != m_buses.end()) {
            auto d = b->second.find(static_cast<uint8_t>(m.address));
            if (d != b->second.end()) {
                dev = d->second;
            }
        }
        if (m.flags & kI2cRead) {
            if (dev && ok && m.buffer != nullptr) {
                if (dev->read(m.buffer, m.length)) {
                    rm.bytes.assign(m.buffer, m.buffer + m.length);
                } else {
                    dev = nullptr;
                }
            }
        } else if (m.buffer != nullptr) {
            rm.bytes.assign(m.buffer, m.buffer + m.length);
            if (dev && ok) {
                dev->write(m.buffer, m.length);
            }
        }
        // No device acknowledges its address: the transfer stops there, as on a real bus.
        if (!dev) {
            ok = false;
        }
        rec.messages.push_back(std::move(rm));
    }
    rec.acknowledged = ok && !messages.empty();
    m_records.push_back(std::move(rec));
    while (m_records.size() > kMaxRecords) {
        m_records.pop_front();
    }
    return ok && !messages.empty();
}

std::vector<I2cRecordedTransfer> EmulatedI2cBuses::records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_records.begin(), m_records.end()};
}

void EmulatedI2cBuses::clearRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

}  // namespace platform::emu
