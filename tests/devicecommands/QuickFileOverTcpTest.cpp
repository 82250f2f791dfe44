#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "devicecommands/DeviceCommandFrames.h"
#include "hostlink/LoopSupport.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "runtime/common/CSingleton.h"
#include "support/DeviceLoopFixture.h"

using namespace devcmd;

namespace {

constexpr size_t kFileAnswerHeader = 26;
constexpr uint16_t kFileAnswerCommand = 0x00FB;
constexpr size_t kAnswerHead = 8;

// The standard CRC-32 as an outside reader computes it (python3's zlib).
uint32_t zlibCrc32(const std::vector<uint8_t>& data) {
    std::string hex;
    for (uint8_t b : data) {
        char two[3];
        std::snprintf(two, sizeof(two), "%02x", b);
        hex += two;
    }
    const std::string cmd = "python3 -c \"import zlib;print(zlib.crc32(bytes.fromhex('" + hex + "')))\"";
    FILE* p = ::popen(cmd.c_str(), "r");
    char line[64] = {};
    if (p == nullptr || std::fgets(line, sizeof(line), p) == nullptr) {
        if (p != nullptr) {
            ::pclose(p);
        }
        return 0;
    }
    ::pclose(p);
    return static_cast<uint32_t>(std::stoul(line));
}

// The host loop of the service on an ephemeral port over a device model of its own with output
// group 1.
class QuickFileOverTcp : public DeviceLoopFixture {
  protected:
    void prepareDevice() override { data().getOgManager()->createOutputGroup(SScreenGroupId(1)); }

    std::string filePath() {
        return device->getDeviceSimulatorHelper()
                   ->getOgManager()
                   ->getOutputGroup(SScreenGroupId(1))
                   ->getStoreDir() +
               "/quickFile/complexLayout.bin";
    }
    static std::vector<uint8_t> head(uint32_t start, uint32_t length, uint32_t value, uint8_t type = 0) {
        std::vector<uint8_t> h(36, 0);
        h[0] = type;
        h[1] = 1;  // output group 1
        bytes::putLE32(h.data() + 24, start);
        bytes::putLE32(h.data() + 28, length);
        bytes::putLE32(h.data() + 32, value);
        return h;
    }
    // Byte 34 of answer 008d: bit 0 a CRC result is recorded, bit 1 it matched.
    uint8_t crcFlags() {
        HostFrame q = queryFrame(0x008D);
        q.payload.resize(34, 0);
        q.payload[19] = 1;
        tcp.send(q.bytes());
        auto frame = tcp.readFrame();
        return frame.size() >= kAnswerHead + 39 ? frame[kAnswerHead + 34] : 0xEE;
    }
};

TEST_F(QuickFileOverTcp, WriteReadAndCheckARangeWithItsCrc) {
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    auto write = head(0, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size()));
    write.insert(write.end(), data.begin(), data.end());
    tcp.send(command("000802", write, 0).bytes());
    ASSERT_TRUE(looptest::waitFor([&] {
        std::error_code ec;
        return std::filesystem::file_size(filePath(), ec) == data.size();
    }));
    std::ifstream in(filePath(), std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              data);

    const uint32_t start = 100;
    const uint32_t length = 200;
    tcp.send(command("000804", head(start, length, 0), 0).bytes());
    auto answer = tcp.readFrame();
    ASSERT_GE(answer.size(), kFileAnswerHeader + 40 + length);
    EXPECT_EQ(bytes::getLE16(answer.data()), kFileAnswerCommand);
    const uint8_t* rec = answer.data() + kFileAnswerHeader;
    EXPECT_EQ(rec[0], 0);
    EXPECT_EQ(rec[1], 1);
    EXPECT_EQ(bytes::getLE32(rec + 24), data.size());
    EXPECT_EQ(bytes::getLE32(rec + 28), start);
    EXPECT_EQ(bytes::getLE32(rec + 32), length);
    const std::vector<uint8_t> range(data.begin() + start, data.begin() + start + length);
    EXPECT_EQ(bytes::getLE32(rec + 36), zlibCrc32(range));
    EXPECT_EQ(std::vector<uint8_t>(rec + 40, rec + 40 + length), range);

    EXPECT_EQ(crcFlags(), 0) << "no check yet";
    tcp.send(command("000803", head(start, length, zlibCrc32(range)), 0).bytes());
    EXPECT_TRUE(looptest::waitFor([&] { return crcFlags() == 0x03; })) << "recorded as a match";
    tcp.send(command("000803", head(start, length, zlibCrc32(range) ^ 1), 0).bytes());
    EXPECT_TRUE(looptest::waitFor([&] { return crcFlags() == 0x01; })) << "recorded as a mismatch";
}

TEST_F(QuickFileOverTcp, ShortOversizedAndInvalidWritesLeaveNoFile) {
    auto shortWrite = head(0, 64, 64);
    shortWrite.resize(36 + 10, 0x55);  // 54 data bytes missing
    tcp.send(command("000802", shortWrite, 0).bytes());
    tcp.send(command("000802", head(0, 0, 9u * 1024 * 1024), 0).bytes());
    auto wrongType = head(0, 4, 4, 1);
    wrongType.resize(40, 0x11);
    tcp.send(command("000802", wrongType, 0).bytes());
    // The handlers refuse on the data-manager thread, in order: once a query after them is
    // answered, all three have been handled.
    crcFlags();
    EXPECT_FALSE(std::filesystem::exists(filePath()));
}

}  // namespace
