#include "platform/emu/ChassisDescription.h"

#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"

#include <fmt/format.h>
#include <sys/stat.h>

namespace platform::emu {
namespace {

using json = nlohmann::json;

constexpr int kMaxI2cAddress = 0x7F;
constexpr int kMaxSlot = 0xFFFF;

// Readers that treat a value of the wrong type as missing.
template <typename T>
T numberOr(const json& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        return fallback;
    }
    return static_cast<T>(it->get<double>());
}

bool boolOr(const json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    if (it == j.end()) {
        return fallback;
    }
    if (it->is_boolean()) {
        return it->get<bool>();
    }
    if (it->is_number()) {
        return it->get<double>() != 0;
    }
    return fallback;
}

std::string textOr(const json& j, const char* key, const std::string& fallback) {
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

// "1.2.3" or "1.2": major and minor version of the board's main chip.
void parseVersionText(const std::string& text, ChipDescription& chip) {
    unsigned major = 0, minor = 0;
    if (std::sscanf(text.c_str(), "%u.%u", &major, &minor) >= 1) {
        chip.majorVersion = static_cast<uint8_t>(major);
        chip.minorVersion = static_cast<uint8_t>(minor);
    }
}

ChipDescription parseChip(const json& j) {
    ChipDescription c;
    c.chipIdx = numberOr<uint8_t>(j, "chipIdx", 0);
    c.online = boolOr(j, "online", true);
    c.majorVersion = numberOr<uint8_t>(j, "major", c.majorVersion);
    c.minorVersion = numberOr<uint8_t>(j, "minor", c.minorVersion);
    if (j.contains("version")) {
        parseVersionText(textOr(j, "version", ""), c);
    }
    c.versionWordA = numberOr<uint16_t>(j, "versionWordA", 0);
    c.versionByteB = numberOr<uint8_t>(j, "versionByteB", 0);
    c.versionWordC = numberOr<uint16_t>(j, "versionWordC", 0);
    c.versionFlags = numberOr<uint8_t>(j, "versionFlags", 0);
    c.temperature = numberOr<double>(j, "temperature", c.temperature);
    return c;
}

PortDescription parsePort(const json& j, uint16_t index) {
    PortDescription p;
    p.index = numberOr<uint16_t>(j, "index", index);
    p.signal = boolOr(j, "signal", false);
    p.width = numberOr<uint16_t>(j, "width", 0);
    p.height = numberOr<uint16_t>(j, "height", 0);
    p.refreshHz = numberOr<uint16_t>(j, "refresh", 0);
    p.extra = j;
    return p;
}

bool parseCard(const json& j, CardDescription& card, std::string& error) {
    if (!j.is_object()) {
        error = "a card is not an object";
        return false;
    }
    int slot = numberOr<int>(j, "slot", -1);
    if (slot < 0 || slot > kMaxSlot) {
        error = "a card has no valid slot";
        return false;
    }
    card.slot = static_cast<uint16_t>(slot);
    card.kind = textOr(j, "kind", "");
    card.boardId = numberOr<uint8_t>(j, "boardId", 0);
    card.pcbIndex = numberOr<uint8_t>(j, "pcbIndex", 0);
    card.extra = j;
    if (auto it = j.find("chips"); it != j.end() && it->is_array()) {
        for (auto& c : *it) {
            if (c.is_object()) {
                card.chips.push_back(parseChip(c));
            }
        }
    }
    if (card.chips.empty()) {
        ChipDescription main;
        if (j.contains("version")) {
            parseVersionText(textOr(j, "version", ""), main);
        }
        main.temperature = numberOr<double>(j, "temperature", main.temperature);
        card.chips.push_back(main);
    }
    if (auto it = j.find("ports"); it != j.end()) {
        if (it->is_number()) {
            int n = std::max(0, it->get<int>());
            for (int i = 0; i < n; ++i) {
                PortDescription p;
                p.index = static_cast<uint16_t>(i);
                card.ports.push_back(p);
            }
        } else if (it->is_array()) {
            uint16_t i = 0;
            for (auto& p : *it) {
                if (p.is_object()) {
                    card.ports.push_back(parsePort(p, i));
                }
                ++i;
            }
        }
    }
    return true;
}

// The device every main board carries: the power-control device on bus 7 (the power supplies on
// bus 2 come from "powerSupplies").
std::vector<I2cDeviceDescription> defaultI2cDevices() {
    constexpr uint8_t kPowerControl = 0x24;
    std::vector<I2cDeviceDescription> out;
    I2cDeviceDescription pc;
    pc.bus = 7;
    pc.address = kPowerControl;
    pc.kind = "powerMcu";
    out.push_back(pc);
    return out;
}

// Same as platform/emu/default-chassis.json, for a device root that has no description.
std::string defaultText() {
    return R"JSON({
  "model": "Varduna",
  "deviceId": 39,
  "backBoard": {
    "boardId": 241,
    "version": "1.0.0",
    "chips": [
      {"chipIdx": 0, "major": 1, "minor": 0, "temperature": 36.5},
      {"chipIdx": 1, "major": 1, "minor": 0, "temperature": 37.0}
    ]
  },
  "slots": [
    {"slot": 0, "kind": "input", "boardId": 1, "pcbIndex": 0, "voltages": [12.0, 3.3, 1.2],
     "chips": [{"chipIdx": 0, "major": 2, "minor": 3, "temperature": 41.0}],
     "ports": [
       {"index": 0, "signal": true, "width": 1920, "height": 1080, "refresh": 60},
       {"index": 1, "signal": true, "width": 3840, "height": 2160, "refresh": 30},
       {"index": 2, "signal": false},
       {"index": 3, "signal": false}
     ]},
    {"slot": 1, "kind": "input", "boardId": 2, "pcbIndex": 0, "voltages": [12.0, 3.3, 1.2],
     "chips": [{"chipIdx": 0, "major": 2, "minor": 1, "temperature": 39.5}],
     "ports": [
       {"index": 0, "signal": true, "width": 1280, "height": 720, "refresh": 60},
       {"index": 1, "signal": false}
     ]},
    {"slot": 8, "kind": "output", "boardId": 128, "pcbIndex": 1, "voltages": [12.0, 5.0, 3.3, 1.0],
     "chips": [{"chipIdx": 0, "major": 3, "minor": 0, "temperature": 45.0}],
     "ports": 16},
    {"slot": 9, "kind": "output", "boardId": 128, "pcbIndex": 1, "voltages": [11.9, 5.0, 3.3, 1.0],
     "chips": [{"chipIdx": 0, "major": 3, "minor": 0, "temperature": 44.0}],
     "ports": 16}
  ],
  "eth2": {"isTimeOut": 0, "phyId": 1, "phyLink": 1, "phyConfigStatus": 0,
           "phySendPackCnt": 10, "phyRecvPackCnt": 9, "phyErrorPacketCnt": 0},
  "powerSupplies": [
    {"address": 176, "maker": "Great Wall"},
    {"address": 178, "maker": "FSP"}
  ],
  "i2c": {
    "buses": [0, 2, 7],
    "devices": [
      {"bus": 7, "address": 36, "kind": "powerMcu"}
    ]
  },
  "emptySlotsReported": true
}
)JSON";
}

}  // namespace

std::optional<int> deviceIdOfModel(const std::string& model) {
    static const std::map<std::string, int> kModels = {
        {"Tolvane", 35}, {"Vardo", 38}, {"Varduna", 39}, {"Sorrine", 41}};
    auto it = kModels.find(model);
    if (it == kModels.end()) {
        return std::nullopt;
    }
    return it->second;
}

const CardDescription* ChassisDescription::card(uint16_t slot) const {
    for (auto& c : slots) {
        if (c.slot == slot) {
            return &c;
        }
    }
    return nullptr;
}

bool ChassisDescription::parse(const std::string& text, ChassisDescription& out, std::string& error) {
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) {
        error = "chassis description is not a JSON object";
        return false;
    }
    ChassisDescription d;
    d.extra = j;
    d.model = textOr(j, "model", d.model);
    auto id = deviceIdOfModel(d.model);
    if (!id) {
        error = fmt::format("unknown chassis model \"{}\"", d.model);
        return false;
    }
    d.deviceId = numberOr<int>(j, "deviceId", *id);
    if (d.deviceId != *id) {
        error = fmt::format("model {} has device id {}, not {}", d.model, *id, d.deviceId);
        return false;
    }
    d.backBoard.slot = kBackBoardSlot;
    d.backBoard.kind = "back";
    d.backBoard.boardId = kBackBoardType;
    d.backBoard.chips.push_back(ChipDescription{});
    if (auto it = j.find("backBoard"); it != j.end() && it->is_object()) {
        json b = *it;
        if (!b.contains("slot")) {
            b["slot"] = kBackBoardSlot;
        }
        CardDescription back;
        if (!parseCard(b, back, error)) {
            return false;
        }
        back.kind = "back";
        if (back.boardId == 0) {
            back.boardId = kBackBoardType;
        }
        d.backBoard = back;
    }
    if (auto it = j.find("slots"); it != j.end() && it->is_array()) {
        for (auto& s : *it) {
            CardDescription card;
            if (!parseCard(s, card, error)) {
                return false;
            }
            if (d.card(card.slot) != nullptr) {
                error = fmt::format("slot {} is described twice", card.slot);
                return false;
            }
            d.slots.push_back(card);
        }
    }
    if (auto it = j.find("eth2"); it != j.end() && it->is_object()) {
        d.eth2.timeOut = numberOr<uint8_t>(*it, "isTimeOut", 0);
        d.eth2.phyId = numberOr<uint16_t>(*it, "phyId", d.eth2.phyId);
        d.eth2.link = numberOr<uint8_t>(*it, "phyLink", d.eth2.link);
        d.eth2.configStatus = numberOr<uint8_t>(*it, "phyConfigStatus", 0);
        d.eth2.sendPackets = numberOr<uint32_t>(*it, "phySendPackCnt", 0);
        d.eth2.recvPackets = numberOr<uint32_t>(*it, "phyRecvPackCnt", 0);
        d.eth2.errorPackets = numberOr<uint32_t>(*it, "phyErrorPacketCnt", 0);
    }
    if (auto it = j.find("i2c"); it != j.end() && it->is_object()) {
        if (auto b = it->find("buses"); b != it->end() && b->is_array()) {
            d.i2cBuses.clear();
            for (auto& n : *b) {
                if (n.is_number_integer()) {
                    d.i2cBuses.push_back(n.get<int>());
                }
            }
        }
        if (auto devs = it->find("devices"); devs != it->end() && devs->is_array()) {
            for (auto& dj : *devs) {
                if (!dj.is_object()) {
                    continue;
                }
                I2cDeviceDescription dev;
                dev.bus = numberOr<int>(dj, "bus", -1);
                int address = numberOr<int>(dj, "address", -1);
                if (dev.bus < 0 || address < 0 || address > kMaxI2cAddress) {
                    error = "an I2C device needs a bus and a 7-bit address";
                    return false;
                }
                dev.address = static_cast<uint8_t>(address);
                dev.kind = textOr(dj, "kind", dev.kind);
                if (auto regs = dj.find("registers"); regs != dj.end() && regs->is_object()) {
                    for (auto& [key, value] : regs->items()) {
                        unsigned long reg = std::strtoul(key.c_str(), nullptr, 0);
                        if (reg > 0xFF || !value.is_array()) {
                            continue;
                        }
                        std::vector<uint8_t> bytes;
                        for (auto& v : value) {
                            if (v.is_number_integer()) {
                                bytes.push_back(static_cast<uint8_t>(v.get<int>()));
                            }
                        }
                        dev.registers[static_cast<uint8_t>(reg)] = bytes;
                    }
                }
                d.i2cDevices.push_back(dev);
            }
        }
    }
    if (!j.contains("i2c") || !j["i2c"].is_object() || !j["i2c"].contains("devices")) {
        d.i2cDevices = defaultI2cDevices();
    }
    d.rawLinkPcap = textOr(j, "rawLinkPcap", "");
    d.spiCapture = textOr(j, "spiCapture", "");
    if (!d.spiCapture.empty() && d.spiCapture.front() != '/') {
        d.spiCapture = emulatedStateDir() + "/" + d.spiCapture;
    }
    if (!d.rawLinkPcap.empty() && d.rawLinkPcap.front() != '/') {
        d.rawLinkPcap = emulatedStateDir() + "/" + d.rawLinkPcap;
    }
    out = std::move(d);
    return true;
}

bool ChassisDescription::loadFromDeviceRoot(ChassisDescription& out, std::string& error) {
    std::string path = emulatedStateDir() + "/chassis.json";
    std::string text;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        out = defaults();
        return true;
    }
    if (!readWholeFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    return parse(text, out, error);
}

ChassisDescription ChassisDescription::defaults() {
    ChassisDescription d;
    std::string error;
    parse(defaultText(), d, error);
    return d;
}

}  // namespace platform::emu
