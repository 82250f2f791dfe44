#include <gtest/gtest.h>

#include <memory>

#include "module/subBoard/powerSupply/CPowerSimulator.h"
#include "module/subBoard/powerSupply/IPowerBus.h"
#include "platform/emu/PmbusSupply.h"

namespace {

// The supply bus of the tests: the emulated supplies, with every transfer counted.
class EmuPowerBus : public IPowerBus {
  public:
    int ReadByte(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) override {
        ++transfers;
        return bus.read(address8, command, buffer, length) ? 0 : -1;
    }
    platform::emu::PmbusSupplyBus bus;
    int transfers = 0;
};

class PowerSupplyReader : public ::testing::Test {
  protected:
    void SetUp() override {
        m_bus = std::make_shared<EmuPowerBus>();
        setPowerBus(m_bus);
    }
    void TearDown() override { setPowerBus(nullptr); }
    std::shared_ptr<EmuPowerBus> m_bus;
};

}  // namespace

TEST(PmbusFormat, Linear11Cases) {
    struct Case {
        uint16_t word;
        float value;
    } cases[] = {
        {0xF801, 0.5f},      // exponent -1, mantissa 1
        {0x03FF, 1023.0f},   // exponent 0, largest mantissa
        {0x07FF, -1.0f},     // mantissa -1
        {0x0400, -1024.0f},  // smallest mantissa
        {0x1BE8, 8000.0f},   // exponent 3, mantissa 1000
        {0x0000, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(decodeLinear11(c.word & 0xFF, c.word >> 8), c.value) << std::hex << c.word;
    }
}

TEST(PmbusFormat, Linear16UsesModeExponentAndRefusesOtherFormats) {
    EXPECT_FLOAT_EQ(CPowerSimulator::numericFormatLINEAR16(0x00, 0x18, 0x17), 12.0f);
    // Exponent 0 and a mantissa with the top bit set: unsigned, not negative.
    EXPECT_FLOAT_EQ(CPowerSimulator::numericFormatLINEAR16(0x00, 0x80, 0x00), 32768.0f);
    EXPECT_FLOAT_EQ(CPowerSimulator::numericFormatLINEAR16(0x00, 0x18, 0x40), -1.0f);
    EXPECT_FLOAT_EQ(CPowerSimulator::numericFormatLINEAR16(0x00, 0x18, 0x20), -1.0f);
}

TEST_F(PowerSupplyReader, MakerQueryFindsNameAnywhereInTheElevenBytes) {
    auto fsp = platform::emu::PmbusSupply::make("FSP");
    m_bus->bus.plug(0xB0, fsp);
    m_bus->bus.plug(0xB2, platform::emu::PmbusSupply::make("Great Wall"));
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB0), POWER_MANUFACTURE_FSP);
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB2), POWER_MANUFACTURE_GREAT_WALL);
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB4), POWER_MANUFACTURE_NONE);  // silent: NACK

    // The name right after the length byte, and at the very end of the 11 bytes.
    fsp->setCommand(pmbus::MFR_ID, {'F', 'S', 'P'});
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB0), POWER_MANUFACTURE_FSP);
    fsp->setCommand(pmbus::MFR_ID, {10, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'F', 'S', 'P'});
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB0), POWER_MANUFACTURE_FSP);
    // One byte too far: not among the 11 bytes read.
    fsp->setCommand(pmbus::MFR_ID, {10, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'F', 'S', 'P'});
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB0), POWER_MANUFACTURE_NONE);
    fsp->setCommand(pmbus::MFR_ID, {5, 'O', 't', 'h', 'e', 'r'});
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB0), POWER_MANUFACTURE_NONE);
}

TEST_F(PowerSupplyReader, GreatWallReadingsAndVersion) {
    auto supply = platform::emu::PmbusSupply::make("Great Wall");
    supply->setCommand(pmbus::MFR_REVISION, {0x01, 0x02, 0x0A, 0x0B, 0xFF, 0x00});
    m_bus->bus.plug(0xB0, supply);
    CPowerGreadWallCRPS800N2 reader(0xB0, "JD0");
    EXPECT_TRUE(reader.isPowerValid());
    EXPECT_TRUE(reader.isManufactureMatched());
    EXPECT_EQ(reader.GetVersion(), "01020a0bff00");
    EXPECT_FLOAT_EQ(reader.GetPowerSupplyOut(), 12.0f * 20.0f);
    EXPECT_FLOAT_EQ(reader.GetPowerSupplyIn(), 220.0f * 1.5f);
    auto temps = reader.GetPowerTemperature();
    ASSERT_EQ(temps.size(), 3u);
    EXPECT_FLOAT_EQ(temps[POWER_TEMPERATURE_POINT_0], 35.0f);  // READ_TEMPERATURE_1
    EXPECT_FLOAT_EQ(temps[POWER_TEMPERATURE_POINT_1], 37.0f);  // READ_TEMPERATURE_3
    EXPECT_FLOAT_EQ(temps[POWER_TEMPERATURE_POINT_2], 36.0f);  // READ_TEMPERATURE_2
    auto fans = reader.GetPowerFanSpeed();
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans.at(0x90), 8000);

    // A different maker in the slot: the model's own check says no.
    supply->setCommand(pmbus::MFR_ID, {3, 'F', 'S', 'P'});
    EXPECT_FALSE(reader.isManufactureMatched());
}

TEST_F(PowerSupplyReader, FspUsesBaseReadingsAndOnePoint) {
    m_bus->bus.plug(0xB2, platform::emu::PmbusSupply::make("FSP"));
    CPowerFSPGroup2Q01A reader(0xB2, "JD1");
    EXPECT_TRUE(reader.isManufactureMatched());
    EXPECT_EQ(reader.GetVersion(), "");
    auto temps = reader.GetPowerTemperature();
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_FLOAT_EQ(temps[POWER_TEMPERATURE_POINT_0], 35.0f);
}

TEST_F(PowerSupplyReader, NonLinearOutputModeGivesZeroAndAbsentSupplyReadsZero) {
    auto supply = platform::emu::PmbusSupply::make("FSP");
    supply->setCommand(pmbus::VOUT_MODE, {0x18});
    m_bus->bus.plug(0xB0, supply);
    CPowerFSPGroup2Q01A reader(0xB0, "JD0");
    int before = m_bus->transfers;
    EXPECT_FLOAT_EQ(reader.GetPowerSupplyOut(), 0.0f);
    EXPECT_EQ(m_bus->transfers - before, 1);  // only VOUT_MODE was read

    CPowerFSPGroup2Q01A absent(0xB6, "JD3");
    EXPECT_FLOAT_EQ(absent.GetPowerSupplyIn(), 0.0f);
    EXPECT_EQ(absent.GetPowerFanSpeed().at(0x90), 0);
    // Mode reads as 0 from the zeroed buffer: not the linear -9 mode.
    EXPECT_FLOAT_EQ(absent.GetPowerSupplyOut(), 0.0f);

    CPowerSimulator base(0xB0, "JD0");
    EXPECT_FALSE(base.isPowerValid());
    EXPECT_FALSE(base.isManufactureMatched());
}
