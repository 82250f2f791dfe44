#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::emu {

// What the emulated chassis holds, read from a small JSON file ("<root>/emulated/chassis.json").
// Unknown keys are kept in `extra` so later emulation can read its own settings without a schema
// change here.

struct ChipDescription {
    uint8_t chipIdx = 0;
    bool online = true;
    uint8_t majorVersion = 1;
    uint8_t minorVersion = 0;
    uint16_t versionWordA = 0;
    uint8_t versionByteB = 0;
    uint16_t versionWordC = 0;
    uint8_t versionFlags = 0;
    double temperature = 40.0;  // degrees Celsius
};

struct PortDescription {
    uint16_t index = 0;
    bool signal = false;  // a source or display is connected and locked
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t refreshHz = 0;
    nlohmann::json extra = nlohmann::json::object();
};

struct CardDescription {
    uint16_t slot = 0;
    std::string kind;  // "input", "output", "preview", "audio", "control", "fan", "back", ...
    uint8_t boardId = 0;
    uint8_t pcbIndex = 0;
    std::vector<ChipDescription> chips;  // chip 0 stands for the board itself
    std::vector<PortDescription> ports;
    nlohmann::json extra = nlohmann::json::object();
};

// State of the FPGA's second Ethernet port (PHY) as the FPGA reports it.
struct Eth2PhyStatus {
    uint8_t timeOut = 0;
    uint16_t phyId = 1;
    uint8_t link = 1;
    uint8_t configStatus = 0;
    uint32_t sendPackets = 0;
    uint32_t recvPackets = 0;
    uint32_t errorPackets = 0;
};

struct I2cDeviceDescription {
    int bus = 0;
    uint8_t address = 0;  // 7-bit bus address
    std::string kind = "registers";
    std::map<uint8_t, std::vector<uint8_t>> registers;  // initial register contents
};

struct ChassisDescription {
    std::string model = "Varduna";
    int deviceId = 39;
    CardDescription backBoard;
    std::vector<CardDescription> slots;
    Eth2PhyStatus eth2;
    std::vector<int> i2cBuses{0, 2, 7};
    std::vector<I2cDeviceDescription> i2cDevices;
    std::string rawLinkPcap;  // when set, the raw link is captured into this pcap file
    std::string spiCapture;   // when set, the ARM-to-FPGA SPI frames are captured into this pcap file
    nlohmann::json extra = nlohmann::json::object();

    const CardDescription* card(uint16_t slot) const;

    // Parses the JSON text; false with a reason on malformed input or an unknown model.
    static bool parse(const std::string& text, ChassisDescription& out, std::string& error);
    // Reads "<root>/emulated/chassis.json"; the built-in default chassis when there is none.
    static bool loadFromDeviceRoot(ChassisDescription& out, std::string& error);
    // The built-in default: a Varduna with a few input and output cards.
    static ChassisDescription defaults();
};

// Device model identifiers of the supported chassis (Tolvane 35, Vardo 38, Varduna 39,
// Sorrine 41); nullopt for any other name.
std::optional<int> deviceIdOfModel(const std::string& model);

// Board type of the back board and of the main board in board-status records.
constexpr uint8_t kBackBoardType = 0xF1;
constexpr uint16_t kBackBoardSlot = 0xF1;

}  // namespace platform::emu
