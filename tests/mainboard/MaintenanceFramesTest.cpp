#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "boards/ChassisFixture.h"
#include "core/loop/CLibevent.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/subBoard/frontLight/CFrontLightSimulator.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "platform/Gpio.h"
#include "platform/SerialPort.h"
#include "runtime/common/CSingleton.h"
#include "support/CapturedLog.h"
#include "utils/device/it6805.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kLink = 32;

// What leaves on each channel, taken where the event loop would write it.
class Channels {
  public:
    Channels() {
        for (auto type : kTypes) {
            loop().setChannelWriter(type, [this, type](const std::shared_ptr<SFrameWrapper>& f) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_frames[type].emplace_back(f->data.get(), f->data.get() + f->bufferSize);
            });
        }
    }
    ~Channels() {
        for (auto type : kTypes) {
            loop().setChannelWriter(type, nullptr);
        }
    }
    // The frames of a channel once `count` have arrived (or a generous limit passed).
    std::vector<Bytes> wait(EFrameChannelType type, size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_frames[type].size() >= count) {
                    return m_frames[type];
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames[type];
    }
    std::vector<Bytes> now(EFrameChannelType type) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames[type];
    }

  private:
    static constexpr EFrameChannelType kTypes[] = {FrameChannelType_ATF_LAN, FrameChannelType_ATF_SPI,
                                                   FrameChannelType_ARM_IIC7, FrameChannelType_ATLA_RS232};
    static CLibevent& loop() { return CSingleton<CLibevent>::getInstance(); }
    std::mutex m_mutex;
    std::map<EFrameChannelType, std::vector<Bytes>> m_frames;
};

class OutputCard : public COutputBoardSimulator {
  public:
    OutputCard(uint16_t slot, ESubBoardID type, const std::vector<uint8_t>& chipOfPort)
        : COutputBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);
        for (size_t i = 0; i < chipOfPort.size(); ++i) {
            createPortSimulator<COutputPortSimulator>(EVideoPortType_None, SAllChipIdx(chipOfPort[i]),
                                                      SFpgaChipPort(static_cast<uint16_t>(i)), this);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

class VideoCard : public CVideoOutputBoardSimulator {
  public:
    VideoCard(uint16_t slot, ESubBoardID type, const std::vector<bool>& displays)
        : CVideoOutputBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}, {SAllChipIdx(4), EBoardChipType_ARM}});
        for (size_t i = 0; i < displays.size(); ++i) {
            auto* p = createPortSimulator<CVideoOutputPortSimulator>(
                EVideoPortType_None, SAllChipIdx(static_cast<uint8_t>(2 + i)),
                SFpgaChipPort(static_cast<uint16_t>(i)), this);
            p->setPortIdxToBoard(static_cast<uint8_t>(i));
            p->SetSignalInfo({static_cast<uint8_t>(displays[i] ? 1 : 0)});
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

struct MaintenanceFrames : ChassisFixture {
    std::unique_ptr<Channels> channels;
    void SetUp() override {
        ChassisFixture::SetUp();
        channels = std::make_unique<Channels>();
    }
    void TearDown() override {
        channels.reset();
        platform::emulatedSerialPorts().setAbsent(CFrontLightSimulator::kSerialNode, false);
        CMainBoardSimulator::resetGPIOForTest();
        ChassisFixture::TearDown();
    }
};

Bytes head(const Bytes& frame) {
    return Bytes(frame.begin(), frame.begin() + 16);
}

}  // namespace

// Low-level flash frames: to every slot without a board lookup, to a present board only, by
// sub-command layout (a short buffer padded with zeros), on the channel the caller names.
TEST_F(MaintenanceFrames, LowLevelFlashFramesBySubCommandAndChannel) {
    CapturedLog log;
    const Bytes word = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, static_cast<ESubBoardID>(33), EBoardChipType_FPGA, 2, 0x87,
                                 0x11223344, 0x200, word.data(), word.size(), CframeIntervalMs(5),
                                 FrameChannelType_ATF_SPI);
    auto spi = channels->wait(FrameChannelType_ATF_SPI, 1);
    ASSERT_EQ(spi.size(), 1u);
    EXPECT_EQ(spi[0], (Bytes{1, 0xFF, 0xFF, 5,    0,    0,    33,   2, 0, 0, 0, 0,    0,    0,    14,
                             0, 6,    0x87, 0x44, 0x33, 0x22, 0x11, 0, 2, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4}));

    // The same frame on the raw link is padded to 32 bytes and announces 16.
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, static_cast<ESubBoardID>(33), EBoardChipType_FPGA, 2, 0x87,
                                 0x11223344, 0x200, word.data(), word.size(), CframeIntervalMs(5),
                                 FrameChannelType_ATF_LAN);
    auto lan = channels->wait(FrameChannelType_ATF_LAN, 1);
    ASSERT_EQ(lan.size(), 1u);
    ASSERT_EQ(lan[0].size(), kLink + 32);
    EXPECT_EQ(bytes::getLE16(lan[0].data() + kLink + 14), 16);
    EXPECT_TRUE(std::equal(spi[0].begin() + 16, spi[0].end(), lan[0].begin() + kLink + 16));

    // 256 data bytes for 0x86 whatever the buffer holds; 0x32 carries value and length.
    const Bytes ten(10, 0x5A);
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, ESubBoardID_MainBoard, EBoardChipType_ARM, 3, 0x86, 0x400, 0,
                                 ten.data(), ten.size(), CframeIntervalMs(7), FrameChannelType_ARM_IIC7);
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, ESubBoardID_MainBoard, EBoardChipType_ARM, 3, 0x32, 7, 9, nullptr, 0,
                                 CframeIntervalMs(7), FrameChannelType_ARM_IIC7);
    auto iic = channels->wait(FrameChannelType_ARM_IIC7, 2);
    ASSERT_EQ(iic.size(), 2u);
    ASSERT_EQ(iic[0].size(), 16u + 262);
    EXPECT_EQ(Bytes(iic[0].begin() + 22, iic[0].begin() + 32), ten);
    EXPECT_EQ(Bytes(iic[0].begin() + 32, iic[0].end()), Bytes(246, 0));
    ASSERT_EQ(iic[1].size(), 16u + 19);
    EXPECT_EQ(bytes::getLE32(iic[1].data() + 18), 7u);
    EXPECT_EQ(bytes::getLE32(iic[1].data() + 31), 9u);

    // An absent board gets nothing; neither does an unknown channel.
    CArmToFpgaFrame::sLowUpgrade(0x1004, static_cast<ESubBoardID>(33), EBoardChipType_FPGA, 0, 0x01, 0, 0,
                                 nullptr, 0, CframeIntervalMs(1), FrameChannelType_ATF_SPI);
    EXPECT_TRUE(log.contains("sLowUpgrade: No board found, slot=4100, boardType=33"));
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, static_cast<ESubBoardID>(33), EBoardChipType_FPGA, 0, 0x01, 0, 0,
                                 nullptr, 0, CframeIntervalMs(1), static_cast<EFrameChannelType>(10));
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, static_cast<ESubBoardID>(33), EBoardChipType_FPGA, 0, 0x02, 0, 0,
                                 nullptr, 0, CframeIntervalMs(1), FrameChannelType_ATF_SPI);
    spi = channels->wait(FrameChannelType_ATF_SPI, 2);
    ASSERT_EQ(spi.size(), 2u);
    EXPECT_EQ(spi[1].size(), 22u);
    EXPECT_EQ(spi[1][17], 0x02) << "the frame of channel 10 never left";
}

// Shield bytes by mode and length, one frame per chip of every output board, side by side.
TEST_F(MaintenanceFrames, CalibrationShieldToEveryChipOfEveryOutputBoard) {
    chassis->add(new OutputCard(0x1008, static_cast<ESubBoardID>(128), {0, 0, 1, 2, 2}));
    struct Case {
        uint8_t mode;
        Bytes buffer;
        int length;
        Bytes shield;
    };
    const Case cases[] = {
        {0, {1, 0, 0}, 19, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0, {0, 9}, 19, {0, 0, 0, 0, 0}},
        {0, {1}, 0, {0, 0, 0, 0, 0}},
        {1, {7, 8, 9}, 3, {7, 8, 9, 0, 0}},
        {3, {1, 2, 3, 4, 5, 6, 7}, 7, {1, 2, 3, 4, 5}},
        {1, {7, 8, 9}, -4, {0, 0, 0, 0, 0}},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        CArmToFpgaFrame::setCalibratShield(c.mode, c.buffer.data(), c.length);
        seen += 3;
        auto lan = channels->wait(FrameChannelType_ATF_LAN, seen);
        ASSERT_EQ(lan.size(), seen);
        for (size_t chip = 0; chip < 3; ++chip) {
            const Bytes& f = lan[seen - 3 + chip];
            ASSERT_EQ(f.size(), kLink + 16 + 29);
            EXPECT_EQ(
                head(Bytes(f.begin() + kLink, f.end())),
                (Bytes{1, 0x08, 0x10, 1, 0, 0, 128, static_cast<uint8_t>(chip), 0, 0, 0, 0, 0, 0, 29, 0}));
            EXPECT_EQ(f[kLink + 16], 0x57);
            EXPECT_EQ(f[kLink + 16 + 9], c.mode);
            EXPECT_EQ(Bytes(f.begin() + kLink + 26, f.begin() + kLink + 31), c.shield) << int(c.mode);
        }
    }
}

// The front-light relay frame: command 7 to slot 240 as board 252, the message behind it.
TEST_F(MaintenanceFrames, FrontLightRelayFrame) {
    const Bytes twelve(12, 0x33);
    auto frames = CArmToFpgaFrame::sendFrontLightControlFrame(twelve.data(), 12);
    ASSERT_EQ(frames.size(), 1u);
    const auto& w = frames.front();
    ASSERT_EQ(w->bufferSize, kLink + 32) << "padded to the link's minimum";
    const Bytes f(w->data.get() + kLink, w->data.get() + w->bufferSize);
    EXPECT_EQ(head(f), (Bytes{1, 240, 0, 1, 0, 0, 252, 0, 0, 0, 0, 0, 0, 0, 16, 0}));
    EXPECT_EQ(Bytes(f.begin() + 16, f.begin() + 20), (Bytes{7, 1, 0, 0}));
    EXPECT_EQ(Bytes(f.begin() + 20, f.end()), twelve);

    const Bytes most(CArmToFpgaFrame::kMaxFrontLightBytes, 1);
    EXPECT_EQ(CArmToFpgaFrame::sendFrontLightControlFrame(most.data(), static_cast<int>(most.size()))
                  .front()
                  ->bufferSize,
              kLink + 16 + 4 + most.size());
    const Bytes tooMany(CArmToFpgaFrame::kMaxFrontLightBytes + 1, 1);
    EXPECT_TRUE(CArmToFpgaFrame::sendFrontLightControlFrame(tooMany.data(), static_cast<int>(tooMany.size()))
                    .empty());
}

// The front light's message goes over its serial line when the device has one, else through the
// FPGA relay.
TEST_F(MaintenanceFrames, LightMessageOverItsLineOrThroughTheFpga) {
    const Bytes off = {0xF7, 0x00, 0x10, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x01, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x00, 0xF2, 0x01};
    EXPECT_EQ(CFrontLightSimulator::buildMessage(A2LA::LightState_Off), off);
    Bytes on = off;
    on[22] = 1;
    on[27] = 0xF3;
    EXPECT_EQ(CFrontLightSimulator::buildMessage(static_cast<A2LA::ELightState>(1)), on);

    CFrontLightSimulator light(kFrontLightSlot, ESubBoardID_FrontLight, EBoardSET_FrontLight, 1, nullptr);
    EXPECT_TRUE(light.LightOff());
    auto serial = channels->wait(FrameChannelType_ATLA_RS232, 1);
    ASSERT_EQ(serial.size(), 1u);
    EXPECT_EQ(serial[0], off);

    platform::emulatedSerialPorts().setAbsent(CFrontLightSimulator::kSerialNode, true);
    EXPECT_TRUE(light.LightOff());
    auto lan = channels->wait(FrameChannelType_ATF_LAN, 1);
    ASSERT_EQ(lan.size(), 1u);
    EXPECT_EQ(lan[0].size(), 81u);
    EXPECT_EQ(lan[0][kLink + 6], 252);
    EXPECT_EQ(lan[0][kLink + 16], 7);
    EXPECT_EQ(Bytes(lan[0].begin() + kLink + 20, lan[0].end()), off);
    EXPECT_EQ(channels->now(FrameChannelType_ATLA_RS232).size(), 1u);
}

// One EDID request per video output port with a display; the chip named is the port's own on
// board type 160, else the board's first chip of type 2.
TEST_F(MaintenanceFrames, EdidRequestsForPortsWithADisplay) {
    chassis->add(new VideoCard(0x1010, static_cast<ESubBoardID>(160), {true, false, true}));
    chassis->add(new VideoCard(0x1011, static_cast<ESubBoardID>(161), {true}));
    chassis->add(new VideoCard(0x1012, static_cast<ESubBoardID>(161), {false}));
    uint16_t count = 5;
    CArmToFpgaFrame::detectEDID(count);
    EXPECT_EQ(count, 8);
    auto lan = channels->wait(FrameChannelType_ATF_LAN, 3);
    ASSERT_EQ(lan.size(), 3u);
    const struct {
        uint16_t slot;
        uint8_t type, chip, port;
    } expected[] = {{0x1010, 160, 2, 0}, {0x1010, 160, 4, 2}, {0x1011, 161, 4, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const Bytes f(lan[i].begin() + kLink, lan[i].end());
        EXPECT_EQ(bytes::getLE16(f.data() + 1), expected[i].slot);
        EXPECT_EQ(f[3], 0);
        EXPECT_EQ(f[6], expected[i].type);
        EXPECT_EQ(f[7], expected[i].chip) << i;
        EXPECT_EQ(bytes::getLE16(f.data() + 14), 19);
        EXPECT_EQ(Bytes(f.begin() + 16, f.begin() + 35),
                  (Bytes{0xA1, 0, expected[i].port, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }

    chassis.reset();
    chassis = std::make_unique<FakeChassis>(root.path() + "/store2");
    uint16_t none = 0;
    CArmToFpgaFrame::detectEDID(none);
    EXPECT_EQ(none, 0);
}

// The HDMI receiver frame: 321 bytes over SPI with the sum of the first 320 in the last.
TEST_F(MaintenanceFrames, HdmiReceiverFrameOfAnEmptyRecord) {
    CArmToFpgaFrame::sendITE6805Config();  // no main board: nothing
    platform::gpio().setLevel(155, 1);
    CMainBoardSimulator::resetGPIOForTest();
    chassis->add(
        new CMainBoardSimulator(kMainBoardSlot, ESubBoardID_MainBoard, EBoardSET_MainBoard, 1, nullptr));
    g_RK3399inputVideoInfo.fill(0);
    CArmToFpgaFrame::sendITE6805Config();
    auto spi = channels->wait(FrameChannelType_ATF_SPI, 1);
    ASSERT_EQ(spi.size(), 1u);
    const Bytes& f = spi[0];
    ASSERT_EQ(f.size(), 321u);
    Bytes expected(321, 0);
    expected[0] = 1;
    expected[1] = 240;  // the main board's FPGA slot
    expected[4] = 1;
    expected[6] = 240;
    bytes::putLE16(expected.data() + 14, 305);
    expected[16] = 4;
    expected[18] = 1;
    expected[21] = 1;
    expected[320] = static_cast<uint8_t>((1 + 240 + 0 + 1 + 240 + 49 + 1 + 4 + 1 + 1) % 256);
    EXPECT_EQ(f, expected);
}

// Power frames of the microcontroller leave on the I2C-7 channel, 7 ms apart.
TEST_F(MaintenanceFrames, PowerFramesOnTheI2cChannel) {
    CRkToArmPowerFrame::rebootDevice(5);
    CRkToArmPowerFrame::resetArmChip();
    CRkToArmPowerFrame::shutdownDevice();
    tagSA2FCmdDeal empty;
    CRkToArmPowerFrame::sendSFrameWrapperIIC7(empty, "empty");
    auto iic = channels->wait(FrameChannelType_ARM_IIC7, 4);
    ASSERT_EQ(iic.size(), 4u);
    EXPECT_EQ(iic[0],
              (Bytes{1, 0, 0, 0, 0, 0, 0xF0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0x0C, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(iic[1].begin() + 16, iic[1].begin() + 19), (Bytes{6, 0x0D, 5}));
    EXPECT_EQ(Bytes(iic[2].begin() + 16, iic[2].begin() + 19), (Bytes{6, 0x0F, 0}));
    EXPECT_TRUE(iic[3].empty());
    auto w = CRkToArmPowerFrame::wrapPowerFrame(iic[0], "rebootDevice");
    EXPECT_EQ(w->interval.getValue(), 7000u);
    EXPECT_EQ(w->channelType, FrameChannelType_ARM_IIC7);
}
