#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"
#include "module/subBoard/powerSupply/CPowerI2cBus.h"
#include "module/subBoard/powerSupply/CPowerSimulator.h"
#include "platform/Gpio.h"
#include "platform/emu/EmulatedChassis.h"
#include "platform/emu/EmulatedI2c.h"
#include "support/TempDeviceRoot.h"

using platform::emu::ChassisDescription;
using platform::emu::EmulatedI2cBuses;

namespace {

class EmulatedChassisBuses : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::emu::loadEmulatedChassis(ChassisDescription::defaults());
        EmulatedI2cBuses::instance().clearRecords();
    }
    TempDeviceRoot m_root;
};

}  // namespace

TEST_F(EmulatedChassisBuses, SupplyReadersReadTheChassisSuppliesOverBusTwo) {
    setPowerBus(std::make_shared<CPowerI2cBus>());
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB0), POWER_MANUFACTURE_GREAT_WALL);
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB2), POWER_MANUFACTURE_FSP);
    EXPECT_EQ(CPowerSimulator::GetManufactureID(0xB4), POWER_MANUFACTURE_NONE);
    CPowerGreadWallCRPS800N2 reader(0xB0, "JD0");
    EXPECT_FLOAT_EQ(reader.GetPowerSupplyOut(), 240.0f);

    // Each read is one combined transfer to the 7-bit address: the command byte, then the read.
    auto records = EmulatedI2cBuses::instance().records();
    ASSERT_FALSE(records.empty());
    const auto& first = records.front();
    EXPECT_EQ(first.bus, 2);
    ASSERT_EQ(first.messages.size(), 2u);
    EXPECT_EQ(first.messages[0].address, 0x58);
    EXPECT_EQ(first.messages[0].bytes, std::vector<uint8_t>{0x99});
    EXPECT_EQ(first.messages[1].bytes.size(), 11u);
    EXPECT_FALSE(records[2].acknowledged);  // nothing at 0xB4
    setPowerBus(nullptr);
}

TEST_F(EmulatedChassisBuses, AFailedReadLeavesTheBufferAlone) {
    CPowerI2cBus bus;
    uint8_t buffer[2] = {0xAA, 0xBB};
    EXPECT_EQ(bus.ReadByte(0xB6, 0x88, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(bus.ReadByte(0xB0, 0x88, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(buffer[0], 0xDC);
}

TEST_F(EmulatedChassisBuses, PowerFramesAndPluggingRegisterOnBusSeven) {
    auto frame = CRkToArmPowerFrame::buildPowerFrame(CRkToArmPowerFrame::kRebootCommand, 5);
    std::vector<uint8_t> expected(26, 0);
    expected[0] = 1;
    expected[6] = 240;
    expected[7] = 3;
    expected[16] = 0x06;
    expected[17] = 0x0C;
    expected[18] = 5;
    EXPECT_EQ(frame, expected);

    // The frame leaves through the I2C-7 output thread, 7 ms after the one before.
    CRkToArmPowerFrame::rebootDevice(5);
    auto records = EmulatedI2cBuses::instance().records();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (records.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        records = EmulatedI2cBuses::instance().records();
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bus, 7);
    EXPECT_EQ(records[0].messages[0].address, 0x24);
    expected.insert(expected.begin(), 0x06);
    EXPECT_EQ(records[0].messages[0].bytes, expected);

    // The plugging register is only written on boards with the controller (pins 0,0,1 / 0,1,1).
    EmulatedI2cBuses::instance().clearRecords();
    platform::gpio().setLevel(155, 1);
    CMainBoardSimulator::resetGPIOForTest();
    CRkToArmPowerFrame::setPowerOnByPlugging(1);
    EXPECT_TRUE(EmulatedI2cBuses::instance().records().empty());
    platform::gpio().setLevel(155, 0);
    platform::gpio().setLevel(153, 1);
    platform::gpio().setLevel(151, 1);
    CMainBoardSimulator::resetGPIOForTest();
    EXPECT_TRUE(CRkToArmPowerFrame::usesPowerController());
    CRkToArmPowerFrame::setPowerOnByPlugging(1);
    records = EmulatedI2cBuses::instance().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].messages[0].bytes, (std::vector<uint8_t>{0x0B, 1}));
}
