#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::emu {

// An emulated PMBus power supply as it answers on the supply bus: each command reads back the
// bytes stored for it (zero-padded when more are asked). Commands it does not know are NACKed.
class PmbusSupply {
  public:
    // A supply of the given maker ("Great Wall" or "FSP") with plausible running values:
    // 12.0 V / 20 A out, 220 V / 1.5 A in, 35 degrees C, 8000 rpm.
    static std::shared_ptr<PmbusSupply> make(const std::string& maker);

    // Answers one combined transfer; false is a NACK.
    bool read(uint8_t command, uint8_t* buffer, size_t length) const;

    void setCommand(uint8_t command, std::vector<uint8_t> bytes);
    void setWord(uint8_t command, uint16_t word);
    void removeCommand(uint8_t command);

  private:
    mutable std::mutex m_mutex;
    std::map<uint8_t, std::vector<uint8_t>> m_commands;
};

// The supplies plugged into the chassis, by 8-bit bus address. Addresses with no supply NACK.
class PmbusSupplyBus {
  public:
    bool read(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) const;

    void plug(uint8_t address8, std::shared_ptr<PmbusSupply> supply);
    void pull(uint8_t address8);
    std::shared_ptr<PmbusSupply> supply(uint8_t address8) const;

    // Plugs the supplies listed in a chassis description:
    //   "powerSupplies": [{"address": 176, "maker": "Great Wall"}, ...]
    void loadFromChassis(const nlohmann::json& chassis);

  private:
    mutable std::mutex m_mutex;
    std::map<uint8_t, std::shared_ptr<PmbusSupply>> m_supplies;
};

}  // namespace platform::emu
