#include <gtest/gtest.h>

#include <set>

#include "platform/ByteOrder.h"
#include "platform/VendorStorage.h"
#include "support/TempDeviceRoot.h"
#include "utils/file/CFileHandler.h"
#include "utils/uuid/Uuid.h"
#include "utils/device/CGpioOpt.h"
#include "utils/device/CRkVendorStorage.h"
#include "platform/Gpio.h"

TEST(VendorStorage, ItemsAreThirtyTwoBytesAndFailuresAreReported) {
    TempDeviceRoot root;
    platform::EmulatedVendorStorage emu;
    platform::setVendorStorage(&emu);

    unsigned char buf[40];
    std::fill(std::begin(buf), std::end(buf), 0xAA);
    // Never written: the driver refuses the read; the caller gets zeros and a failure.
    EXPECT_EQ(CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, buf, sizeof(buf)), -1);
    EXPECT_TRUE(std::all_of(std::begin(buf), std::end(buf), [](unsigned char c) { return c == 0; }));

    unsigned char src[40];
    for (int i = 0; i < 40; ++i) {
        src[i] = static_cast<unsigned char>(i + 1);
    }
    EXPECT_EQ(CRkVendorStorage::writeVendorStorage(VENDOR_POWER_ON_SETTING, src, sizeof(src)), 0);
    EXPECT_EQ(root.readFile("/emulated/vendor_storage/15.bin"),
              std::string(reinterpret_cast<char*>(src), 32));

    unsigned char two[2] = {};
    EXPECT_EQ(CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, two, 2), 0);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, buf, sizeof(buf)), 0);
    EXPECT_EQ(buf[31], 32);
    EXPECT_EQ(buf[32], 0);  // beyond the item

    unsigned char small[2] = {7, 1};
    EXPECT_EQ(CRkVendorStorage::writeVendorStorage(VENDOR_POWER_ON_SETTING, small, 2), 0);
    EXPECT_EQ(root.readFile("/emulated/vendor_storage/15.bin"),
              std::string("\x07\x01", 2) + std::string(30, '\0'));

    emu.setAvailable(false);
    std::fill(std::begin(buf), std::end(buf), 0xAA);
    EXPECT_EQ(CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, buf, sizeof(buf)), -1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(CRkVendorStorage::writeVendorStorage(VENDOR_POWER_ON_SETTING, small, 2), -1);
    platform::setVendorStorage(nullptr);
}

TEST(VendorStorage, DriverRequestLayout) {
    unsigned char src[40];
    for (int i = 0; i < 40; ++i) {
        src[i] = static_cast<unsigned char>(0x80 + i);
    }
    auto req = platform::RealVendorStorage::buildRequest(15, src, sizeof(src));
    ASSERT_EQ(req.size(), 2048u);
    EXPECT_EQ(bytes::getLE32(req.data()), 0x56524551u);
    EXPECT_EQ(bytes::getLE16(req.data() + 4), 15);
    EXPECT_EQ(bytes::getLE16(req.data() + 6), 32);
    EXPECT_EQ(req[8], 0x80);
    EXPECT_EQ(req[8 + 31], 0x80 + 31);
    EXPECT_EQ(req[8 + 32], 0);
}

TEST(Uuid, TextForms) {
    std::array<uint8_t, 16> b{};
    for (int i = 0; i < 16; ++i) {
        b[i] = static_cast<uint8_t>(i);
    }
    Uuid u(b);
    EXPECT_EQ(u.toString("-", true), "00010203-0405-0607-0809-0A0B0C0D0E0F");
    EXPECT_EQ(u.toString("-", false), "00010203-0405-0607-0809-0a0b0c0d0e0f");
    EXPECT_EQ(u.toString("", true), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(u.toString("::", true), "00010203::0405::0607::0809::0A0B0C0D0E0F");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        seen.insert(Uuid::GenerateRandom().toString("-", true));
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.begin()->size(), 36u);
}

TEST(Si5345File, HeaderForm) {
    TempDeviceRoot root;
    root.writeFile("/c.h",
                   "#define SI5345_REVD_REG_CONFIG_NUM_REGS 4\n"
                   "typedef struct { unsigned int address; unsigned char value; } si5345_revd_register_t;\n"
                   "si5345_revd_register_t const si5345_revd_registers[SI5345_REVD_REG_CONFIG_NUM_REGS] =\n"
                   "{\n"
                   "\t/* Start configuration preamble */\n"
                   "\t{ 0x0B24, 0xC0 },\n"
                   "\t/* Delay 300 msec */\n"
                   "\t{ 0x0B25,\n"
                   "\t  0x00 },\n"
                   "\t{ 0x0502, 0xZZ },\n"
                   "\t{ 0x0540, 0x01 },\n"
                   "};\n");
    std::vector<uint8_t> out{0x55};
    EXPECT_EQ(CFileHandler::parseSI5345File_H(root("/c.h"), out), 0);
    // The bad value is skipped; the appended bytes follow what was there.
    EXPECT_EQ(out, (std::vector<uint8_t>{0x55, 0xC0, 0x00, 0x01}));

    root.writeFile("/bad.h", "{ 0x0B24, 0xC0 },\n};\n");
    out.clear();
    EXPECT_EQ(CFileHandler::parseSI5345File_H(root("/bad.h"), out), 2);
    EXPECT_TRUE(out.empty());
    root.writeFile("/noend.h",
                   "si5345_revd_register_t const si5345_revd_registers[3] =\n{ 0x0B24, 0xC0 },\n");
    EXPECT_EQ(CFileHandler::parseSI5345File_H(root("/noend.h"), out), 2);
    EXPECT_EQ(CFileHandler::parseSI5345File_H(root("/missing.h"), out), 1);
    std::filesystem::create_directories(root("/dir.h"));
    EXPECT_EQ(CFileHandler::parseSI5345File_H(root("/dir.h"), out), 3);
}

TEST(Si5345File, TextForm) {
    TempDeviceRoot root;
    root.writeFile("/c.txt",
                   "# Si5345 register export\n"
                   "0x0001,0x11\n"
                   "Address,Data\n"
                   "0x0B24,0xC0\n"
                   "0x0B25,0x1C3\n"
                   "0x0B26,195\n"
                   "no comma here\n"
                   "0x0B27, 0xGG\n"
                   "  0x0B28 , 0x05  \r\n");
    std::vector<uint8_t> out;
    EXPECT_EQ(CFileHandler::parseSI5345File_TXT(root("/c.txt"), out), 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xC0, 0xC3, 0x05}));
    root.writeFile("/nohead.txt", "0x0B24,0xC0\n");
    out.clear();
    EXPECT_EQ(CFileHandler::parseSI5345File_TXT(root("/nohead.txt"), out), 2);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(CFileHandler::parseSI5345File_TXT(root("/missing.txt"), out), 1);
}

namespace {

// A driver that refuses on demand.
class FakeGpio : public platform::IGpio {
  public:
    bool refuse = false;
    std::map<int, int> levels;
    bool setLevel(int line, int level) override {
        if (refuse) {
            return false;
        }
        levels[line] = level;
        return true;
    }
    bool getLevel(int line, int& level) override {
        if (refuse) {
            return false;
        }
        level = levels[line];
        return true;
    }
};

}  // namespace

TEST(GpioOpt, ReportsWhatTheDriverDid) {
    FakeGpio fake;
    platform::setGpio(&fake);
    EXPECT_EQ(CGpioOpt::gpioSet(151, true), 1);
    EXPECT_EQ(fake.levels[151], 1);
    EXPECT_EQ(CGpioOpt::Get(151), 1);
    fake.refuse = true;
    EXPECT_EQ(CGpioOpt::gpioSet(151, false), -1);
    EXPECT_EQ(CGpioOpt::Get(151), -1);
    platform::setGpio(nullptr);
}
