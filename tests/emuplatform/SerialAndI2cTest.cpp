#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/I2c.h"
#include "platform/SerialPort.h"
#include "platform/emu/EmulatedChassis.h"
#include "platform/emu/EmulatedI2c.h"
#include "platform/emu/EmulatedPowerMcu.h"
#include "support/TempDeviceRoot.h"

using platform::emu::ChassisDescription;
using platform::emu::EmulatedI2cBuses;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes readSome(int fd, size_t want, int timeoutMs = 1000) {
    Bytes out;
    while (out.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) {
            break;
        }
        uint8_t buf[256];
        ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n <= 0) {
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

}  // namespace

TEST(EmulatedSerial, BytesCrossTheCableBothWaysUnchanged) {
    TempDeviceRoot root;
    auto& ports = platform::emulatedSerialPorts();
    int fd = ports.open("/dev/ttyS4", B115200);
    ASSERT_GE(fd, 0);
    std::string link = platform::EmulatedSerialPorts::peerLink("/dev/ttyS4");
    EXPECT_EQ(link, root("/emulated/serial/ttyS4"));
    int peer = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);

    // Bytes a line discipline would eat or change: CR, LF, XON/XOFF, ^C, 0xFF.
    Bytes frame = {0x0d, 0x0a, 0x11, 0x13, 0x03, 0xff, 0x00, 0x10, 0x00};
    ASSERT_EQ(::write(peer, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    EXPECT_EQ(readSome(fd, frame.size()), frame);
    ASSERT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    EXPECT_EQ(readSome(peer, frame.size()), frame);

    ::close(peer);
    ports.close(fd);
    EXPECT_FALSE(std::filesystem::exists(link));
}

TEST(EmulatedI2c, TransfersReachDevicesAndAreRecorded) {
    TempDeviceRoot root;
    ChassisDescription d = ChassisDescription::defaults();
    platform::emu::I2cDeviceDescription regDev;
    regDev.bus = 2;
    regDev.address = 0x50;
    regDev.registers[0x99] = {0x05, 'A', 'C', 'M', 'E'};
    d.i2cDevices.push_back(regDev);
    platform::emu::loadEmulatedChassis(d);
    auto& buses = EmulatedI2cBuses::instance();

    auto bus2 = platform::createI2cBus();
    ASSERT_TRUE(bus2->open("/dev/i2c-2"));
    uint8_t reg = 0x99;
    uint8_t got[5] = {};
    std::vector<platform::I2cMessage> read = {{0x50, 0, &reg, 1},
                                              {0x50, platform::kI2cRead | platform::kI2cNoStart, got, 5}};
    ASSERT_TRUE(bus2->transfer(read));
    EXPECT_EQ(Bytes(got, got + 5), (Bytes{0x05, 'A', 'C', 'M', 'E'}));

    auto bus7 = platform::createI2cBus();
    ASSERT_TRUE(bus7->open("/dev/i2c-7"));
    uint8_t w[4] = {0x06, 1, 2, 3};
    std::vector<platform::I2cMessage> write = {{0x24, 0, w, 4}};
    ASSERT_TRUE(bus7->transfer(write));
    uint8_t nobody[1] = {0};
    std::vector<platform::I2cMessage> lost = {{0x30, 0, nobody, 1}};
    EXPECT_FALSE(bus7->transfer(lost));

    auto recs = buses.records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].bus, 2);
    ASSERT_EQ(recs[0].messages.size(), 2u);
    EXPECT_EQ(recs[0].messages[0].address, 0x50);
    EXPECT_EQ(recs[0].messages[0].bytes, Bytes{0x99});
    EXPECT_EQ(recs[0].messages[1].flags, 0x4001);
    EXPECT_EQ(recs[1].bus, 7);
    EXPECT_EQ(recs[1].messages[0].bytes, (Bytes{0x06, 1, 2, 3}));
    EXPECT_TRUE(recs[1].acknowledged);
    EXPECT_FALSE(recs[2].acknowledged);
    // The power microcontroller keeps what went to its frame register as one frame.
    auto pc = std::dynamic_pointer_cast<platform::emu::EmulatedPowerMcu>(buses.device(7, 0x24));
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->frames(), (std::vector<Bytes>{{0x06, 1, 2, 3}}));

    // The chassis' power supplies answer PMBus reads on bus 2 (8-bit address B0 is 58 on the bus);
    // a command the supply does not know is not acknowledged.
    uint8_t vinCmd = 0x88;
    uint8_t vin[2] = {};
    std::vector<platform::I2cMessage> pmbus = {{0x58, 0, &vinCmd, 1}, {0x58, platform::kI2cRead, vin, 2}};
    EXPECT_TRUE(bus2->transfer(pmbus));
    EXPECT_NE(vin[0] | vin[1], 0);
    uint8_t unknownCmd = 0x01;
    std::vector<platform::I2cMessage> nack = {{0x58, 0, &unknownCmd, 1}, {0x58, platform::kI2cRead, vin, 2}};
    EXPECT_FALSE(bus2->transfer(nack));

    // A bus the chassis does not have cannot be opened.
    auto bus5 = platform::createI2cBus();
    EXPECT_FALSE(bus5->open("/dev/i2c-5"));
    EXPECT_EQ(platform::i2cBusNumber("/dev/i2c-7"), 7);
    EXPECT_EQ(platform::i2cBusNumber("/dev/i2c-"), -1);
}

// The power microcontroller's status record, its plugging byte, and a controller that does not
// answer.
TEST(EmulatedI2c, PowerMicrocontrollerRegisters) {
    platform::emu::EmulatedPowerMcu mcu;
    const uint8_t selectStatus = 0x0A;
    mcu.write(&selectStatus, 1);
    Bytes status(32, 0xEE);
    ASSERT_TRUE(mcu.read(status.data(), status.size()));
    EXPECT_EQ(status[4], 1);
    EXPECT_EQ(status[10], 3);
    EXPECT_EQ(status[11], 1);
    EXPECT_EQ(status[17], 1);
    EXPECT_NE(status[19] & 0x80, 0) << "a valid temperature";
    const uint8_t plug[2] = {0x0B, 1};
    mcu.write(plug, 2);
    uint8_t back = 0;
    mcu.write(plug, 1);
    ASSERT_TRUE(mcu.read(&back, 1));
    EXPECT_EQ(back, 1);
    EXPECT_EQ(mcu.plugging(), 1);
    EXPECT_TRUE(mcu.frames().empty());
    mcu.setAnswering(false);
    EXPECT_FALSE(mcu.read(&back, 1));
}

// A chassis without the light board's line: the port does not exist and cannot be opened.
TEST(EmulatedSerial, PortsTheChassisLeavesOut) {
    TempDeviceRoot root;
    auto& ports = platform::emulatedSerialPorts();
    ChassisDescription d = ChassisDescription::defaults();
    d.extra["absentSerialPorts"] = {"ttyS2"};
    ports.applyChassis(d);
    EXPECT_FALSE(ports.exists("/dev/ttyS2"));
    EXPECT_TRUE(ports.exists("/dev/ttyS0"));
    EXPECT_LT(ports.open("/dev/ttyS2", B115200), 0);
    ports.applyChassis(ChassisDescription::defaults());
    EXPECT_TRUE(ports.exists("/dev/ttyS2"));
}
