#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Makers of the supplies the chassis accepts; 0 means none known (or nothing answers).
enum powerManufacture : uint8_t {
    POWER_MANUFACTURE_NONE = 0,
    POWER_MANUFACTURE_GREAT_WALL = 1,
    POWER_MANUFACTURE_FSP = 2,
};

struct powerModelInfo {
    const char* manufacture;
    const char* model;
};

enum powerTemperaturePoint : uint8_t {
    POWER_TEMPERATURE_POINT_0 = 0,
    POWER_TEMPERATURE_POINT_1 = 1,
    POWER_TEMPERATURE_POINT_2 = 2,
};

// PMBus commands read from the supplies.
namespace pmbus {
constexpr uint8_t VOUT_MODE = 0x20;
constexpr uint8_t READ_VIN = 0x88;
constexpr uint8_t READ_IIN = 0x89;
constexpr uint8_t READ_VOUT = 0x8B;
constexpr uint8_t READ_IOUT = 0x8C;
constexpr uint8_t READ_TEMPERATURE_1 = 0x8D;
constexpr uint8_t READ_TEMPERATURE_2 = 0x8E;
constexpr uint8_t READ_TEMPERATURE_3 = 0x8F;
constexpr uint8_t READ_FAN_SPEED_1 = 0x90;
constexpr uint8_t MFR_ID = 0x99;
constexpr uint8_t MFR_REVISION = 0x9B;

// VOUT_MODE of a linear-format output with exponent -9, the only one the supplies use.
constexpr uint8_t kVoutModeLinearExpMinus9 = 0x17;
}  // namespace pmbus

// LINEAR11: 5-bit two's-complement exponent over an 11-bit two's-complement mantissa.
float decodeLinear11(uint8_t low, uint8_t high);

// Reader of one PMBus power supply on the supply bus. The model classes below add the maker's
// own answers; the power-supply module owns the readers.
class CPowerSimulator {
  public:
    // address8: the supply's 7-bit I2C address shifted left by one. name: "JD" + slot number.
    CPowerSimulator(uint8_t address8, std::string name);
    virtual ~CPowerSimulator() = default;

    virtual bool isPowerValid() { return false; }
    virtual bool isManufactureMatched() { return false; }
    virtual std::string GetVersion() { return std::string(); }
    // Output power in W (READ_VOUT x READ_IOUT).
    virtual float GetPowerSupplyOut();
    // Input power in W (READ_VIN x READ_IIN).
    virtual float GetPowerSupplyIn();
    virtual std::map<powerTemperaturePoint, float> GetPowerTemperature();
    // Fan speed in rpm, keyed by the fan command code.
    virtual std::map<uint8_t, uint16_t> GetPowerFanSpeed();

    // Maker of whatever answers at the address.
    static powerManufacture GetManufactureID(uint8_t address8);
    // LINEAR16 with the exponent of a VOUT_MODE byte; -1 for a mode that is not linear.
    static float numericFormatLINEAR16(uint8_t low, uint8_t high, uint8_t mode,
                                       const std::string& name = std::string());

    static const std::map<powerManufacture, powerModelInfo>& modelInfos();

    uint8_t getAddress() const { return m_address; }
    const std::string& getName() const { return m_name; }

  protected:
    // One combined transfer on the shared bus into a zeroed buffer (a failed read leaves zeros).
    static int readCommand(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length);
    int readCommand(uint8_t command, uint8_t* buffer, size_t length) const {
        return readCommand(m_address, command, buffer, length);
    }
    float readLinear11(uint8_t command) const;
    // Temperature points and the command each is read from.
    virtual std::map<powerTemperaturePoint, uint8_t> temperaturePoints() const;

  private:
    uint8_t m_address;
    std::string m_name;
};

// Great Wall CRPS800N2.
class CPowerGreadWallCRPS800N2 : public CPowerSimulator {
  public:
    using CPowerSimulator::CPowerSimulator;
    bool isPowerValid() override { return true; }
    bool isManufactureMatched() override;
    std::string GetVersion() override;

  protected:
    std::map<powerTemperaturePoint, uint8_t> temperaturePoints() const override;
};

// FSP Group supply. Its identity rests on the maker query that created it.
class CPowerFSPGroup2Q01A : public CPowerSimulator {
  public:
    using CPowerSimulator::CPowerSimulator;
    bool isPowerValid() override { return true; }
    bool isManufactureMatched() override { return true; }
};
