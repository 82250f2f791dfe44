#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/I2c.h"
#include "platform/SerialPort.h"
#include "platform/emu/EmulatedChassis.h"
#include "platform/emu/EmulatedI2c.h"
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
    auto pc = std::dynamic_pointer_cast<platform::emu::EmulatedRegisterDevice>(buses.device(7, 0x24));
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->reg(0x07), 2);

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
