#include "module/subBoard/powerSupply/CPowerSimulator.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "module/subBoard/powerSupply/CPowerI2cBus.h"
#include "module/subBoard/powerSupply/IPowerBus.h"

namespace {

// Bytes read of MFR_ID by the maker query (block length byte included) and by the Great Wall
// check, and of MFR_REVISION.
constexpr size_t kMfrIdQueryLength = 11;
constexpr size_t kMfrIdGreatWallLength = 14;
constexpr size_t kMfrRevisionLength = 6;
constexpr size_t kWordLength = 2;

constexpr uint16_t kLinear11MantissaMask = 0x07FF;
constexpr uint16_t kLinear11MantissaSign = 0x0400;
constexpr int kLinear11MantissaRange = 0x0800;
constexpr int kLinear11ExponentShift = 11;
constexpr int kFiveBitMask = 0x1F;
constexpr int kFiveBitSign = 0x10;
constexpr int kFiveBitRange = 0x20;
// Bits 7..5 of VOUT_MODE select the data format; 000 is linear.
constexpr uint8_t kVoutModeFormatMask = 0xE0;

std::mutex g_busMutex;
std::shared_ptr<IPowerBus> g_bus;

int signExtend5(int v) {
    v &= kFiveBitMask;
    return (v & kFiveBitSign) ? v - kFiveBitRange : v;
}

}  // namespace

std::shared_ptr<IPowerBus> powerBus() {
    std::lock_guard<std::mutex> lock(g_busMutex);
    if (!g_bus) {
        g_bus = std::make_shared<CPowerI2cBus>();
    }
    return g_bus;
}

void setPowerBus(std::shared_ptr<IPowerBus> bus) {
    std::lock_guard<std::mutex> lock(g_busMutex);
    g_bus = std::move(bus);
}

float decodeLinear11(uint8_t low, uint8_t high) {
    uint16_t word = static_cast<uint16_t>(low | (high << 8));
    int exponent = signExtend5(word >> kLinear11ExponentShift);
    int mantissa = word & kLinear11MantissaMask;
    if (mantissa & kLinear11MantissaSign) {
        mantissa -= kLinear11MantissaRange;
    }
    return std::ldexp(static_cast<float>(mantissa), exponent);
}

CPowerSimulator::CPowerSimulator(uint8_t address8, std::string name)
    : m_address(address8), m_name(std::move(name)) {}

const std::map<powerManufacture, powerModelInfo>& CPowerSimulator::modelInfos() {
    static const std::map<powerManufacture, powerModelInfo> infos = {
        {POWER_MANUFACTURE_GREAT_WALL, {"Great Wall", ""}},
        {POWER_MANUFACTURE_FSP, {"FSP", ""}},
    };
    return infos;
}

int CPowerSimulator::readCommand(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) {
    std::memset(buffer, 0, length);
    auto bus = powerBus();
    if (!bus) {
        return -1;
    }
    return bus->ReadByte(address8, command, buffer, length);
}

float CPowerSimulator::readLinear11(uint8_t command) const {
    uint8_t word[kWordLength];
    readCommand(command, word, sizeof(word));
    return decodeLinear11(word[0], word[1]);
}

float CPowerSimulator::numericFormatLINEAR16(uint8_t low, uint8_t high, uint8_t mode,
                                             const std::string& name) {
    if (mode & kVoutModeFormatMask) {
        spdlog::error("{}, power not support linear16", name);
        return -1.0f;
    }
    int exponent = signExtend5(mode);
    uint16_t mantissa = static_cast<uint16_t>(high * 256 + low);
    return std::ldexp(static_cast<float>(mantissa), exponent);
}

powerManufacture CPowerSimulator::GetManufactureID(uint8_t address8) {
    uint8_t id[kMfrIdQueryLength];
    readCommand(address8, pmbus::MFR_ID, id, sizeof(id));
    // The block length byte is part of the text searched: a maker name may follow it directly.
    std::string text(reinterpret_cast<const char*>(id), sizeof(id));
    for (const auto& [code, info] : modelInfos()) {
        if (text.find(info.manufacture) != std::string::npos) {
            return code;
        }
    }
    return POWER_MANUFACTURE_NONE;
}

float CPowerSimulator::GetPowerSupplyOut() {
    uint8_t mode = 0;
    readCommand(pmbus::VOUT_MODE, &mode, 1);
    if (mode != pmbus::kVoutModeLinearExpMinus9) {
        spdlog::error("{}, power supply linearMode not support!!!", m_name);
        return 0.0f;
    }
    uint8_t vout[kWordLength];
    readCommand(pmbus::READ_VOUT, vout, sizeof(vout));
    float volts = numericFormatLINEAR16(vout[0], vout[1], mode, m_name);
    float amps = readLinear11(pmbus::READ_IOUT);
    return volts * amps;
}

float CPowerSimulator::GetPowerSupplyIn() {
    float volts = readLinear11(pmbus::READ_VIN);
    float amps = readLinear11(pmbus::READ_IIN);
    return volts * amps;
}

std::map<powerTemperaturePoint, uint8_t> CPowerSimulator::temperaturePoints() const {
    return {{POWER_TEMPERATURE_POINT_0, pmbus::READ_TEMPERATURE_1}};
}

std::map<powerTemperaturePoint, float> CPowerSimulator::GetPowerTemperature() {
    std::map<powerTemperaturePoint, float> result;
    for (const auto& [point, command] : temperaturePoints()) {
        result[point] = readLinear11(command);
    }
    return result;
}

std::map<uint8_t, uint16_t> CPowerSimulator::GetPowerFanSpeed() {
    float rpm = readLinear11(pmbus::READ_FAN_SPEED_1);
    // Truncated toward zero; a (nonsensical) negative reading saturates to 0.
    uint16_t speed = rpm <= 0.0f ? 0 : rpm >= 65535.0f ? 65535 : static_cast<uint16_t>(rpm);
    return {{pmbus::READ_FAN_SPEED_1, speed}};
}

bool CPowerGreadWallCRPS800N2::isManufactureMatched() {
    uint8_t id[kMfrIdGreatWallLength];
    readCommand(pmbus::MFR_ID, id, sizeof(id));
    std::string text(reinterpret_cast<const char*>(id), sizeof(id));
    return text.find(modelInfos().at(POWER_MANUFACTURE_GREAT_WALL).manufacture) != std::string::npos;
}

std::string CPowerGreadWallCRPS800N2::GetVersion() {
    uint8_t revision[kMfrRevisionLength];
    readCommand(pmbus::MFR_REVISION, revision, sizeof(revision));
    std::string text;
    for (uint8_t b : revision) {
        text += fmt::format("{:02x}", b);
    }
    spdlog::info("pos {} : manufacture reversion {}", getName(), text);
    return text;
}

std::map<powerTemperaturePoint, uint8_t> CPowerGreadWallCRPS800N2::temperaturePoints() const {
    return {{POWER_TEMPERATURE_POINT_0, pmbus::READ_TEMPERATURE_1},
            {POWER_TEMPERATURE_POINT_1, pmbus::READ_TEMPERATURE_3},
            {POWER_TEMPERATURE_POINT_2, pmbus::READ_TEMPERATURE_2}};
}
