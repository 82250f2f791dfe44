#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "hostlink/HostFrameBuilder.h"
#include "hostlink/LoopSupport.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "module/base/simulator/deviceDataAnswers.h"
#include "runtime/common/CSingleton.h"
#include "support/CapturedLog.h"
#include "support/DeviceLoopFixture.h"
#include "support/TempDeviceRoot.h"

namespace {

constexpr size_t kAnswerHead = 8;

// The device service's host loop on an ephemeral port, answering from a device model of its own.
class DeviceAnswersOverTcp : public DeviceLoopFixture {
  protected:
    // The answer block of one query.
    std::vector<uint8_t> query(uint16_t code) {
        tcp.send(queryFrame(code).bytes());
        auto frame = tcp.readFrame();
        if (frame.size() < kAnswerHead) {
            return {};
        }
        return std::vector<uint8_t>(frame.begin() + kAnswerHead, frame.end());
    }
};

void expectHeader(const std::vector<uint8_t>& b, uint16_t code, size_t length) {
    ASSERT_EQ(b.size(), length);
    EXPECT_EQ(bytes::getLE32(b.data()), 0xABABABABu);
    EXPECT_EQ(bytes::getLE16(b.data() + 4), code);
    EXPECT_EQ(bytes::getLE16(b.data() + 6), length);
}

TEST_F(DeviceAnswersOverTcp, DeviceNameFlagsAndSerialNumber) {
    auto name = query(0x30B1);
    expectHeader(name, 0x30B1, 21);
    EXPECT_EQ(bytes::getLE32(name.data() + 8), 9u);
    EXPECT_EQ(std::string(name.begin() + 12, name.end()), "Processor");

    data().getBasicData()->SetDeviceName("Hall A");
    name = query(0x30B1);
    expectHeader(name, 0x30B1, 18);
    EXPECT_EQ(std::string(name.begin() + 12, name.end()), "Hall A");

    tagSSerialNum serial;
    std::memcpy(serial.data.data(), "SN-0042", 7);
    data().getSecurityData()->SetSerialNum(serial);
    data().getBasicData()->SetSimpleEDID(1);
    auto misc = query(0x0067);
    expectHeader(misc, 0x0067, 108);
    EXPECT_EQ(misc[12], data().getBasicData()->GetVpMiscellaneous() & 0x32);
    EXPECT_NE(misc[12] & 0x20, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(misc.data() + 76)), "SN-0042");
    for (size_t i = 13; i < 76; ++i) {
        EXPECT_EQ(misc[i], 0) << i;
    }
}

TEST_F(DeviceAnswersOverTcp, CustomProductTypeInBothLayouts) {
    auto shortForm = query(0x31B1);
    expectHeader(shortForm, 0x31B1, 20);
    EXPECT_EQ(bytes::getLE32(shortForm.data() + 8), 4u);
    EXPECT_EQ(shortForm[12], 0);
    EXPECT_EQ(bytes::getLE32(shortForm.data() + 16), 0u);
    auto fixed = query(0x007E);
    expectHeader(fixed, 0x007E, 50);
    EXPECT_EQ(bytes::getLE32(fixed.data() + 8), 18u);
    EXPECT_EQ(std::vector<uint8_t>(fixed.begin() + 32, fixed.end()), std::vector<uint8_t>(18, 0));

    const std::string name = "ABCDEFGHIJKLMNOPQRST";  // 20 bytes
    tagSCustomProductType type;
    type.enable = 1;
    type.name = name;
    data().getSecurityData()->EnableCustomProductType(1);
    data().getSecurityData()->SetCustomProductTypeName(type);
    shortForm = query(0x31B1);
    expectHeader(shortForm, 0x31B1, 40);
    EXPECT_EQ(shortForm[12], 1);
    EXPECT_EQ(bytes::getLE32(shortForm.data() + 16), 20u);
    EXPECT_EQ(std::string(shortForm.begin() + 20, shortForm.end()), name);
    fixed = query(0x007E);
    expectHeader(fixed, 0x007E, 50);
    EXPECT_EQ(fixed[32], 1);
    EXPECT_EQ(std::string(fixed.begin() + 33, fixed.end()), name.substr(0, 17));
}

TEST_F(DeviceAnswersOverTcp, GenlockFrequencyInTwoScales) {
    tagSGenlockInfo g;
    g.flags = 0x01 | (0x05 << 1) | 0x20;
    g.frequency = 50.0f;
    data().getBasicData()->SetGenlockInfo(g);
    auto genlock = query(0x0066);
    expectHeader(genlock, 0x0066, 73);
    EXPECT_EQ(genlock[64], 1);
    EXPECT_EQ(bytes::getLE16(genlock.data() + 65), 5000);
    EXPECT_EQ(bytes::getLE32(genlock.data() + 67), 500000u);
    EXPECT_EQ(genlock[71], 1);
    EXPECT_EQ(genlock[72], 5);
}

TEST_F(DeviceAnswersOverTcp, SerialPortSettings) {
    auto serial = query(0x007C);
    expectHeader(serial, 0x007C, 56);
    EXPECT_EQ(bytes::getLE32(serial.data() + 8), 12u);
    EXPECT_EQ(serial[12], 2);
    EXPECT_EQ(std::vector<uint8_t>(serial.begin() + 32, serial.begin() + 44),
              (std::vector<uint8_t>{0x00, 0, 0, 0, 0x00, 0xC2, 0x01, 0x00, 0x00, 0x08, 0x0A, 0x02}));
    EXPECT_EQ(std::vector<uint8_t>(serial.begin() + 44, serial.end()),
              (std::vector<uint8_t>{0x01, 0, 0, 0, 0x00, 0xC2, 0x01, 0x00, 0x00, 0x08, 0x0A, 0x02}));
}

// A port whose speed code the answer does not know keeps an all-zero record that still counts.
class UnknownSpeedPort : public CDetect007c {
  public:
    UnknownSpeedPort() : CDetect007c("CDetect007c") {}
    std::map<uint8_t, tagSUartParam> getSerialParam() override {
        auto ports = CDetect007c::getSerialParam();
        ports[2].words[0] = 4097;
        return ports;
    }
};

TEST(DeviceAnswers, UnknownSpeedCodeLeavesAZeroRecordAndSmallBuffersFailCleanly) {
    TempDeviceRoot root;
    CapturedLog log;
    CDeviceSimulator::SOptions options;
    options.startServices = false;
    CDeviceSimulator device(options);
    std::vector<uint8_t> buffer(1536, 0);
    UnknownSpeedPort answer;
    answer.setAnswerData(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_EQ(answer.doDetect(), 56u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 44, buffer.begin() + 56), std::vector<uint8_t>(12, 0));
    EXPECT_TRUE(log.contains("baudRateSwitch is not record 4097"));

    // A name that does not fit the buffer: no 30b1 answer at all; 31b1 keeps its 20-byte head.
    device.getDeviceSimulatorHelper()->getBasicData()->SetDeviceName(std::string(40, 'n'));
    std::vector<uint8_t> small(32, 0);
    CDetect30b1 name("CDetect30b1");
    name.setAnswerData(small.data(), static_cast<uint32_t>(small.size()));
    EXPECT_EQ(name.doDetect(), 0u);
    tagSCustomProductType type;
    type.name = std::string(40, 't');
    device.getDeviceSimulatorHelper()->getSecurityData()->SetCustomProductTypeName(type);
    CDetect31b1 product("CDetect31b1");
    product.setAnswerData(small.data(), static_cast<uint32_t>(small.size()));
    EXPECT_EQ(product.doDetect(), 20u);
    EXPECT_EQ(bytes::getLE32(small.data() + 8), 0u);
    EXPECT_TRUE(log.contains("CDetect31b1 pFileNameStr is nullptr"));
}

}  // namespace
