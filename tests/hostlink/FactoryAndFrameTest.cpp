#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "core/factory/CBaseFrameFactory.h"
#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"
#include "core/frame/SFrameWrapper.h"
#include "module/base/detectAnswer/detectAnswer.h"

namespace {

std::shared_ptr<SFrameWrapper> frameOf(EFrameChannelType channel, std::vector<uint8_t> bytes) {
    auto w = std::make_shared<SFrameWrapper>();
    w->assign(bytes.data(), bytes.size());
    w->channelType = channel;
    return w;
}

class FirstCreator : public CBaseFrame {
  public:
    using CBaseFrame::CBaseFrame;
};
class SecondCreator : public CBaseFrame {
  public:
    using CBaseFrame::CBaseFrame;
};

}  // namespace

TEST(ClassNameFactory, FrameClassNamesFollowChannelAndCommandBytes) {
    std::vector<uint8_t> host16(16, 0);
    host16[0] = 0x01;
    std::vector<uint8_t> hostA8(16, 0);
    hostA8[0] = 0xa8;
    hostA8[1] = 0x10;
    hostA8[2] = 0x06;
    std::vector<uint8_t> fpga16(16, 0);
    std::vector<uint8_t> fpga17(17, 0);
    fpga17[16] = 0x08;
    std::vector<uint8_t> fpga18(18, 0);
    fpga18[16] = 0x08;
    fpga18[17] = 0x01;
    std::vector<uint8_t> fpgaEe(20, 0);
    fpgaEe[16] = 0xee;
    struct Case {
        EFrameChannelType channel;
        std::vector<uint8_t> bytes;
        std::string name;
    } cases[] = {
        {FrameChannelType_HTA_LAN, host16, "CHostToArmFrame000100"},
        {FrameChannelType_HTA_RS232, hostA8, "CHostToArmFrame10a806"},
        {FrameChannelType_LATA_RS232, hostA8, "CHostToArmFrame10a806"},
        {FrameChannelType_FTA_LAN, fpga16, "CFpgaToArmFrame00"},
        {FrameChannelType_FTA_SPI, fpga17, "CFpgaToArmFrame0800"},
        {FrameChannelType_FTA_SPI, fpga18, "CFpgaToArmFrame0801"},
        {FrameChannelType_ARM_IIC7, fpgaEe, "CFpgaToArmFrameee"},
        {FrameChannelType_ATF_LAN, host16, ""},
        {FrameChannelType_ATLA_RS232, host16, ""},
        {FrameChannelType_UNKNOW, host16, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBaseFrameFactory::frameCls(frameOf(c.channel, c.bytes)), c.name) << c.name;
    }
}

TEST(ClassNameFactory, RegisteredNamesCreateTheirClassAndUnknownNamesNothing) {
    auto frame = CObjectFactory::createSharedPtrObject<CBaseFrame>("CHostToArmFrame000100");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getClassName(), "CHostToArmFrame000100");
    for (const char* name :
         {"CBaseFrame", "CHostToArmBaseFrame", "CArmToHostBaseFrame", "CFpgaToArmBaseFrame",
          "CHostToArmFrame00", "CHostToArmFrame04", "CHostToArmFrame0b", "CHostToArmFrame10",
          "CHostToArmFrame20", "CHostToArmFrame30", "CHostToArmFrame31", "CArmToHostFrame00",
          "CArmToHostFrame00ef", "CArmToHostFrame00F1", "CArmToHostFrame00F5"}) {
        EXPECT_TRUE(CObjectFactory::createSharedPtrObject<CBaseFrame>(name)) << name;
    }
    EXPECT_FALSE(CObjectFactory::createSharedPtrObject<CBaseFrame>("CHostToArmFrameffffff"));
    EXPECT_EQ(CObjectFactory::CreateObject("NoSuchClass"), nullptr);
    // A handler class is not an answer class: the factory refuses the wrong type.
    EXPECT_FALSE(CObjectFactory::createSharedPtrObject<CAbsDetect>("CHostToArmFrame000100"));
}

TEST(ClassNameFactory, LaterRegistrationOfANameWins) {
    CObjectFactory::Register1<FirstCreator> first("TestTwiceRegistered");
    CObjectFactory::Register1<SecondCreator> second("TestTwiceRegistered");
    auto obj = CObjectFactory::createSharedPtrObject<CBaseFrame>("TestTwiceRegistered");
    ASSERT_TRUE(obj);
    EXPECT_NE(dynamic_cast<SecondCreator*>(obj.get()), nullptr);
    auto* unique1 = CObjectFactory::getUniqueObject<CBaseFrame*>("TestTwiceRegistered");
    auto* unique2 = CObjectFactory::getUniqueObject<CBaseFrame*>("TestTwiceRegistered");
    EXPECT_EQ(unique1, unique2);
}

TEST(FrameWrapper, KeysGrowAcrossThreadsAndTextNamesChannelAndControl) {
    std::set<uint64_t> keys;
    std::mutex m;
    uint64_t before = SFrameWrapper().frameKey;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                SFrameWrapper w;
                std::lock_guard<std::mutex> lock(m);
                keys.insert(w.frameKey);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(keys.size(), 400u);
    EXPECT_GT(*keys.begin(), before);

    SFrameWrapper w;
    EXPECT_NE(w.toString().find("FrameChannelType_UNKNOW"), std::string::npos);
    EXPECT_NE(w.toString().find("FrameControlType_UNKNOWN"), std::string::npos);
    EXPECT_EQ(SFrameWrapper::channelTypeToString(static_cast<EFrameChannelType>(12)),
              "channelType_XXXXXXXXXXXXXXXX");
    EXPECT_EQ(SFrameWrapper::channelTypeToString(static_cast<EFrameChannelType>(15)),
              "channelType_XXXXXXXXXXXXXXXX");
    EXPECT_EQ(SFrameWrapper::ctlTypeToString(static_cast<EFrameControlType>(7)), "FrameControlType_XXXXX");
    w.tag = std::string(10000, 'x');
    EXPECT_NE(w.toString().find(w.tag), std::string::npos);
}
