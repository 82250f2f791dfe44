#include "platform/emu/PmbusSupply.h"

#include <algorithm>
#include <cstring>

namespace platform::emu {

namespace {

// PMBus command codes the chassis reads.
constexpr uint8_t kVoutMode = 0x20;
constexpr uint8_t kReadVin = 0x88;
constexpr uint8_t kReadIin = 0x89;
constexpr uint8_t kReadVout = 0x8B;
constexpr uint8_t kReadIout = 0x8C;
constexpr uint8_t kReadTemperature1 = 0x8D;
constexpr uint8_t kReadTemperature2 = 0x8E;
constexpr uint8_t kReadTemperature3 = 0x8F;
constexpr uint8_t kReadFanSpeed1 = 0x90;
constexpr uint8_t kMfrId = 0x99;
constexpr uint8_t kMfrRevision = 0x9B;

// Running values, pre-encoded: VOUT_MODE linear with exponent -9 and 12.0 V (6144 x 2^-9);
// LINEAR11 20 A, 220 V, 1.5 A (3 x 2^-1), 35 C, 36 C, 37 C and 8000 rpm (1000 x 2^3).
constexpr uint8_t kModeLinearMinus9 = 0x17;
constexpr uint16_t kVout12V = 0x1800;
constexpr uint16_t kIout20A = 0x0014;
constexpr uint16_t kVin220V = 0x00DC;
constexpr uint16_t kIin1p5A = 0xF803;
constexpr uint16_t kTemp35C = 0x0023;
constexpr uint16_t kTemp36C = 0x0024;
constexpr uint16_t kTemp37C = 0x0025;
constexpr uint16_t kFan8000Rpm = 0x1BE8;

std::vector<uint8_t> block(const std::string& text) {
    std::vector<uint8_t> bytes;
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

}  // namespace

std::shared_ptr<PmbusSupply> PmbusSupply::make(const std::string& maker) {
    auto s = std::make_shared<PmbusSupply>();
    s->setCommand(kMfrId, block(maker));
    s->setCommand(kMfrRevision, {0x01, 0x02, 0x0A, 0x0B, 0xFF, 0x00});
    s->setCommand(kVoutMode, {kModeLinearMinus9});
    s->setWord(kReadVout, kVout12V);
    s->setWord(kReadIout, kIout20A);
    s->setWord(kReadVin, kVin220V);
    s->setWord(kReadIin, kIin1p5A);
    s->setWord(kReadTemperature1, kTemp35C);
    s->setWord(kReadTemperature2, kTemp36C);
    s->setWord(kReadTemperature3, kTemp37C);
    s->setWord(kReadFanSpeed1, kFan8000Rpm);
    return s;
}

bool PmbusSupply::read(uint8_t command, uint8_t* buffer, size_t length) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_commands.find(command);
    if (it == m_commands.end()) {
        return false;
    }
    std::memset(buffer, 0, length);
    std::copy_n(it->second.begin(), std::min(length, it->second.size()), buffer);
    return true;
}

void PmbusSupply::setCommand(uint8_t command, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands[command] = std::move(bytes);
}

void PmbusSupply::setWord(uint8_t command, uint16_t word) {
    setCommand(command, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
}

void PmbusSupply::removeCommand(uint8_t command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.erase(command);
}

bool PmbusSupplyBus::read(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) const {
    auto s = supply(address8);
    return s && s->read(command, buffer, length);
}

void PmbusSupplyBus::plug(uint8_t address8, std::shared_ptr<PmbusSupply> supply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_supplies[address8] = std::move(supply);
}

void PmbusSupplyBus::pull(uint8_t address8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_supplies.erase(address8);
}

std::shared_ptr<PmbusSupply> PmbusSupplyBus::supply(uint8_t address8) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_supplies.find(address8);
    return it == m_supplies.end() ? nullptr : it->second;
}

void PmbusSupplyBus::loadFromChassis(const nlohmann::json& chassis) {
    auto it = chassis.find("powerSupplies");
    if (it == chassis.end() || !it->is_array()) {
        return;
    }
    for (const auto& entry : *it) {
        if (!entry.is_object()) {
            continue;
        }
        auto address = entry.find("address");
        auto maker = entry.find("maker");
        if (address == entry.end() || !address->is_number_unsigned() || maker == entry.end() ||
            !maker->is_string() || address->get<uint64_t>() > 0xFF) {
            continue;
        }
        plug(static_cast<uint8_t>(address->get<uint64_t>()), PmbusSupply::make(maker->get<std::string>()));
    }
}

}  // namespace platform::emu
