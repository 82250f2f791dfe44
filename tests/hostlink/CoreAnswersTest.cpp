#include <gtest/gtest.h>

#include <fstream>

#include "HostFrameBuilder.h"
#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "module/base/detectAnswer/CCoreAnswerSource.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"

namespace {

class FakeSource : public ICoreAnswerSource {
  public:
    uint8_t getDeviceType() override { return model; }
    uint8_t getOutputType() override { return outputType; }
    std::vector<uint8_t> getFunctionSupportFlag() override { return support; }
    std::string getDeviceName() override { return name; }
    std::array<uint8_t, 49> getDeviceUserAccountPassword() override { return account; }
    uint8_t getMaxOutputGroupCnt() override { return 10; }
    std::optional<std::array<uint16_t, 9>> getBackBoardCntAndSlot() override { return backBoard; }
    std::tm getCurrentTime() override {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 17;
        t.tm_hour = 8;
        t.tm_min = 9;
        t.tm_sec = 10;
        return t;
    }
    std::array<uint8_t, 32> getDeviceNetWork() override { return stored; }
    bool getNetworkState(const std::string& ifname, SNetworkState& state) override {
        if (ifname == "eth0" && eth0) {
            state = *eth0;
            return true;
        }
        return false;
    }
    SMonitoringSnapshot getMonitoringSnapshot() override { return monitoring; }

    uint8_t model = 39;
    uint8_t outputType = 0;
    std::vector<uint8_t> support = std::vector<uint8_t>(32, 0xFF);
    std::string name = std::string(70, 'N');
    std::array<uint8_t, 49> account{};
    std::optional<std::array<uint16_t, 9>> backBoard;
    std::array<uint8_t, 32> stored{};
    std::optional<SNetworkState> eth0;
    SMonitoringSnapshot monitoring;
};

std::vector<uint8_t> detect(const char* name, uint32_t capacity = 65000) {
    auto answer = CObjectFactory::createSharedPtrObject<CAbsDetect>(name);
    std::vector<uint8_t> buffer(capacity, 0);
    answer->setAnswerData(buffer.data(), capacity);
    uint32_t n = answer->doDetect();
    buffer.resize(n);
    return buffer;
}

class CoreAnswers : public ::testing::Test {
  protected:
    void SetUp() override { setCoreAnswerSource(source); }
    void TearDown() override { setCoreAnswerSource(nullptr); }
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
};

}  // namespace

TEST_F(CoreAnswers, BasicInformationWithoutOutputGroups) {
    for (int i = 0; i < 49; ++i) {
        source->account[i] = static_cast<uint8_t>(i + 1);
    }
    auto b = detect("CDetect0060");
    ASSERT_EQ(b.size(), 300u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8),
              (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0x60, 0, 0x2C, 1}));
    EXPECT_EQ(b[15], 0xFF);
    EXPECT_EQ(b[16], 39);
    EXPECT_EQ(b[17], 30);
    EXPECT_EQ(b[18], 1);
    EXPECT_EQ(bytes::getLE16(&b[36]), 200) << "no output group: 200 presets";
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(b[41], 0);
    EXPECT_EQ(bytes::getLE32(&b[23]), 0x485BFFFFu) << "copied bits plus bit 4; bit 13 with output type 0";
    EXPECT_EQ(bytes::getLE32(&b[52]), 0xD02090F0u | (1u << 27) | (1u << 10) | (1u << 14));
    EXPECT_EQ(bytes::getLE32(&b[203]),
              0x1FFFEu | (1u << 18) | (1u << 20) | (1u << 22) | (1u << 21) | (3u << 29));
    EXPECT_EQ(bytes::getLE32(&b[244]),
              0x1FFEu | (1u << 21) | (1u << 25) | (1u << 27) | (1u << 28) | (1u << 30));
    EXPECT_EQ(b[57], 1) << "login flag";
    EXPECT_EQ(b[58], 2) << "account";
    for (int i = 90; i < 106; ++i) {
        EXPECT_EQ(b[i], 0) << "the password never leaves the device, byte " << i;
    }
    EXPECT_EQ(std::string(b.begin() + 106, b.begin() + 170), std::string(64, 'N'));
    EXPECT_EQ(b[170], 0);
    EXPECT_EQ(bytes::getLE16(&b[185]), 0x10A0);
    EXPECT_EQ(bytes::getLE16(&b[189]), 2026);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 191, b.begin() + 196),
              (std::vector<uint8_t>{12, 17, 8, 9, 10}));
    EXPECT_EQ(b[207], 3);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 228, b.begin() + 240), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(bytes::getLE16(&b[254]), 0x000A);
    EXPECT_EQ(bytes::getLE16(&b[256]), 1);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 282, b.begin() + 290),
              (std::vector<uint8_t>{0xAF, 0x2D, 0x2E, 0x0C, 0x99, 0x2F, 0xAF, 0x9D}));
    EXPECT_EQ(bytes::getLE16(&b[292]), 160);
}

TEST_F(CoreAnswers, ModelAndBoardDependentFields) {
    source->model = 35;
    source->outputType = 1;
    source->support.assign(32, 0);
    bytes::putLE32(source->support.data(), 1u << 13);
    std::array<uint16_t, 9> back{};
    for (uint16_t i = 0; i < 9; ++i) {
        back[i] = static_cast<uint16_t>(100 + i);
    }
    source->backBoard = back;
    auto b = detect("CDetect0060");
    EXPECT_EQ(bytes::getLE32(&b[23]), 1u << 4) << "bit 13 is not copied with output type 1";
    EXPECT_EQ(bytes::getLE32(&b[203]) & (1u << 21), 0u) << "model 35 copies bit 21 (clear here)";
    EXPECT_EQ(b[19] & 1, 1);
    const uint16_t expect[] = {103, 100, 105, 101, 107, 102};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bytes::getLE16(&b[228 + 2 * i]), expect[i]);
    }
}

TEST_F(CoreAnswers, NetworkInformationFallsBackToStoredSettings) {
    for (int i = 0; i < 32; ++i) {
        source->stored[i] = static_cast<uint8_t>(0x40 + i);
    }
    auto stored = detect("CDetect0061");
    ASSERT_EQ(stored.size(), 160u);
    EXPECT_EQ(bytes::getLE16(&stored[6]), 160);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 32, stored.begin() + 64),
              std::vector<uint8_t>(source->stored.begin(), source->stored.end()));
    EXPECT_EQ(stored[64], 0);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 65, stored.begin() + 79),
              std::vector<uint8_t>(source->stored.begin() + 1, source->stored.begin() + 15));
    EXPECT_EQ(stored[128], 0);
    EXPECT_EQ(bytes::getLE16(&stored[141]), bytes::getLE16(&source->stored[13]));

    SNetworkState live;
    for (size_t i = 0; i < live.bytes.size(); ++i) {
        live.bytes[i] = static_cast<uint8_t>(0x90 + i);
    }
    live.bytes[0] = 1;
    source->eth0 = live;
    auto b = detect("CDetect0061");
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 47, b.begin() + 53),
              std::vector<uint8_t>(live.bytes.begin() + 13, live.bytes.end()));
    EXPECT_EQ(b[64], 1);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 65, b.begin() + 77),
              std::vector<uint8_t>(live.bytes.begin() + 1, live.bytes.begin() + 13));
    EXPECT_EQ(bytes::getLE16(&b[77]), bytes::getLE16(&source->stored[13]));
}

TEST_F(CoreAnswers, MonitoringBlockLengthAndEntries) {
    auto empty = detect("CDetect0089");
    ASSERT_EQ(empty.size(), 159u);
    EXPECT_EQ(bytes::getLE32(&empty[8]), 151u);
    EXPECT_EQ(empty[46], 1);
    EXPECT_EQ(empty[159 - 33], 2) << "supplies 0 and 1 are always listed";

    source->monitoring.powerTemps[3][4] = -12.5f;
    source->monitoring.fans.push_back({7, 0x34, 0x12, 8, 9});
    auto b = detect("CDetect0089");
    ASSERT_EQ(b.size(), 159u + 8 + 8);
    // fan entry right after the fan head
    size_t fan = 64 + 9 + 17;
    EXPECT_EQ(b[fan - 1], 1);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + fan, b.begin() + fan + 8),
              (std::vector<uint8_t>{7, 0x34, 0x12, 8, 9, 0, 0, 0}));
    size_t temp = fan + 8 + 9 + 17 + 1;
    EXPECT_EQ(b[temp - 1], 1);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + temp, b.begin() + temp + 5),
              (std::vector<uint8_t>{1, 0xE2, 0x04, 3, 4}));

    // A buffer too small ends the block at the last whole record and leaves the length zero.
    auto cut = detect("CDetect0089", 100);
    EXPECT_EQ(cut.size(), 98u);
    EXPECT_EQ(bytes::getLE32(&cut[8]), 0u);
}
