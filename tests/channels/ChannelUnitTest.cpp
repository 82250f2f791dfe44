#include <unistd.h>

#include "ChannelSupport.h"
#include "core/channel/CIICBase.h"
#include "core/channel/CSpi.h"
#include "core/channel/CUsart.h"
#include "core/factory/CObjectFactory.h"
#include "core/interface/CDataManager.h"
#include "core/loop/CConnectOtherTrellanService.h"
#include "core/vprotocal/hta_frame/CHostToArmFrame00ab00.h"
#include "platform/Clock.h"
#include "platform/emu/EmulatedI2c.h"
#include "runtime/app/CCenterManager.h"

using platform::emu::EmulatedFpga;
using platform::emu::FpgaLink;
using Bytes = std::vector<uint8_t>;

namespace {

class CHostToArmFrame7e0200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
    FrameList localProcess() override {
        SeenFrames::instance().add(seen("7e0200", m_frame));
        return {};
    }
};
REGISTER_CLASS_BY_NAME(CHostToArmFrame7e0200);

Bytes frameOf(size_t size, uint8_t marker) {
    HostFrame f;
    f.command = 0x7e02;
    f.payload.assign(size - 16, marker);
    return f.bytes();
}

// The serial ports without the loop: bytes are written into the cable and the port is parsed by
// hand, on a manual clock.
class SerialCutting : public ::testing::Test {
  protected:
    void SetUp() override {
        SeenFrames::instance().clear();
        platform::setClock(&m_clock);
        CCenterManager::getInstance();
        m_usart.openPorts();
        m_external = openCable("ttyS4");
        m_panel = openCable("ttyS0");
        ASSERT_GE(m_external, 0);
        ASSERT_GE(m_panel, 0);
    }
    void TearDown() override {
        ::close(m_external);
        ::close(m_panel);
        m_usart.closePorts();
        platform::setClock(nullptr);
    }
    // Writes bytes into a cable and parses the port once they have arrived.
    void feed(int cable, int index, const Bytes& b) {
        ASSERT_EQ(::write(cable, b.data(), b.size()), static_cast<ssize_t>(b.size()));
        int fd = index == CUsart::kExternal ? m_usart.GetExternalUartFd() : m_usart.GetRS232UsartFd();
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_usart.UartCmdParsing(index);
    }
    size_t handled(size_t expected) {
        looptest::waitFor([&] { return SeenFrames::instance().of("7e0200").size() >= expected; }, 2000);
        return SeenFrames::instance().of("7e0200").size();
    }

    TempDeviceRoot m_root;
    platform::ManualClock m_clock;
    CUsart& m_usart = CUsart::getInstance();
    int m_external = -1;
    int m_panel = -1;
};

}  // namespace

TEST_F(SerialCutting, APauseInsideAFrameDropsOnlyThatPartialFrame) {
    Bytes f = frameOf(20, 0xA1);
    // 50 ms between the pieces: one frame.
    feed(m_external, CUsart::kExternal, Bytes(f.begin(), f.begin() + 9));
    m_clock.advance(std::chrono::milliseconds(50));
    feed(m_external, CUsart::kExternal, Bytes(f.begin() + 9, f.end()));
    EXPECT_EQ(handled(1), 1u);

    // 150 ms: the first piece is given up, the frame sent whole after it still arrives.
    feed(m_external, CUsart::kExternal, Bytes(f.begin(), f.begin() + 9));
    m_clock.advance(std::chrono::milliseconds(150));
    feed(m_external, CUsart::kExternal, f);
    EXPECT_EQ(handled(2), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(SeenFrames::instance().of("7e0200").size(), 2u);

    // Bytes on another port do not keep a stale partial frame alive.
    feed(m_external, CUsart::kExternal, Bytes(f.begin(), f.begin() + 9));
    m_clock.advance(std::chrono::milliseconds(90));
    feed(m_panel, CUsart::kFrontPanel, Bytes(f.begin(), f.begin() + 3));
    m_clock.advance(std::chrono::milliseconds(60));
    feed(m_external, CUsart::kExternal, f);
    EXPECT_EQ(handled(3), 3u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto frames = SeenFrames::instance().of("7e0200");
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& s : frames) {
        EXPECT_EQ(s.bytes, f);
        EXPECT_EQ(s.channel, FrameChannelType_HTA_RS232);
    }
}

TEST_F(SerialCutting, FramesAreBoundedByTheLargestSerialFrame) {
    // A length field of 16,385 empties the buffer.
    Bytes bad(16, 0);
    bytes::putLE16(bad.data() + 3, 16385);
    feed(m_external, CUsart::kExternal, bad);
    EXPECT_EQ(m_usart.getUsartBuff(CUsart::kExternal)->buffered(), 0u);
    Bytes tooShort(16, 0);
    bytes::putLE16(tooShort.data() + 3, 15);
    feed(m_external, CUsart::kExternal, tooShort);
    EXPECT_EQ(m_usart.getUsartBuff(CUsart::kExternal)->buffered(), 0u);

    // The largest frame passes, in pieces as the line delivers them.
    Bytes big = frameOf(16384, 0x5A);
    for (size_t off = 0; off < big.size(); off += 2048) {
        feed(m_external, CUsart::kExternal,
             Bytes(big.begin() + off, big.begin() + std::min(big.size(), off + 2048)));
    }
    ASSERT_EQ(handled(1), 1u);
    EXPECT_EQ(SeenFrames::instance().of("7e0200")[0].bytes.size(), 16384u);
}

TEST(SerialWrite, RefusesOversizedFramesAndForeignDescriptors) {
    TempDeviceRoot root;
    CUsart& usart = CUsart::getInstance();
    usart.openPorts();
    int cable = openCable("ttyS4");
    ASSERT_GE(cable, 0);
    Bytes big(10241, 0x11);
    usart.SendDataToUart(usart.GetExternalUartFd(), big.data(), static_cast<uint16_t>(big.size()));
    usart.SendDataToUart(cable, big.data(), 16);  // not a port of the service
    Bytes ok(10240, 0x22);
    usart.SendDataToUart(usart.GetExternalUartFd(), ok.data(), static_cast<uint16_t>(ok.size()));
    Bytes got;
    while (got.size() < ok.size()) {
        pollfd p{cable, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) {
            break;
        }
        uint8_t buf[4096];
        ssize_t r = ::read(cable, buf, sizeof(buf));
        if (r <= 0) {
            break;
        }
        got.insert(got.end(), buf, buf + r);
    }
    EXPECT_EQ(got, ok) << "only the frame within the limit was written";
    EXPECT_EQ(usart.GetUartParam(CUsart::kExternal).words[0], 0x1002u);
    EXPECT_EQ(usart.GetUartParam(1).words[0], 0u);
    ::close(cable);
    usart.closePorts();
}

TEST(SpiLink, ReadsOneFrameByItsLengthAndRefusesBadHeaders) {
    TempDeviceRoot root;
    EmulatedFpga& fpga = EmulatedFpga::instance();
    fpga.load(platform::emu::ChassisDescription::defaults());
    CSpi& spi = CSingleton<CSpi>::getInstance();
    auto answer = [](uint8_t marker, uint16_t length) {
        Bytes b(16 + std::min<size_t>(length, 3440), 0);
        b[0] = marker;
        bytes::putLE16(b.data() + 14, length);
        for (size_t i = 16; i < b.size(); ++i) {
            b[i] = static_cast<uint8_t>(i);
        }
        return b;
    };
    struct Case {
        uint8_t marker;
        uint16_t length;
        bool read;
        size_t size;
    };
    const Case cases[] = {
        {0x02, 48, true, 64},   {0x02, 16, true, 32}, {0x02, 49, true, 65},  {0x02, 3440, true, 3456},
        {0x02, 3441, false, 0}, {0x02, 15, false, 0}, {0x00, 100, false, 0},
    };
    for (const auto& c : cases) {
        Bytes sent = answer(c.marker, c.length);
        fpga.answerOnSpiUnchecked(sent);
        SFrameWrapper frame;
        EXPECT_EQ(spi.FpgaExtiInterupthandler(frame), c.read) << c.length;
        if (c.read) {
            ASSERT_EQ(frame.bufferSize, c.size);
            EXPECT_EQ(frame.channelType, FrameChannelType_FTA_SPI);
            EXPECT_TRUE(std::equal(frame.data.get(), frame.data.get() + c.size, sent.begin())) << c.length;
        }
        EXPECT_EQ(fpga.pendingSpiFrames(), 0u);
    }

    fpga.clearRecords();
    Bytes big(3457, 0x01);
    spi.SendDataToFpga(big.data(), static_cast<uint16_t>(big.size()));
    spi.SendDataToFpga(big.data(), 3456);
    auto frames = fpga.framesToFpga(FpgaLink::Spi);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 3456u);
}

TEST(I2cBuses, TransfersCarryTheSevenBitAddressAndTheBytes) {
    TempDeviceRoot root;
    auto& buses = platform::emu::EmulatedI2cBuses::instance();
    buses.clearRecords();
    uint8_t id[6] = {};
    EXPECT_EQ(CSingleton<CIIC>::getInstance().ReadByte(0xB0, 0x99, id, sizeof(id)), 0);
    const uint8_t out[4] = {0x10, 0x20, 0x30, 0x40};
    EXPECT_EQ(CSingleton<CIIC7>::getInstance().WriteByte(0x48, out, sizeof(out)), 0);
    EXPECT_EQ(CSingleton<CIIC7>::getInstance().ReadByte(0x48, 0x11, id, 2), 0);
    EXPECT_EQ(id[0], 0x30);
    EXPECT_EQ(id[1], 0x40);

    auto records = buses.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].bus, 2);
    ASSERT_EQ(records[0].messages.size(), 2u);
    EXPECT_EQ(records[0].messages[0].address, 0x58);
    EXPECT_EQ(records[0].messages[0].flags, 0);
    EXPECT_EQ(records[0].messages[0].bytes, (Bytes{0x99}));
    EXPECT_EQ(records[0].messages[1].address, 0x58);
    EXPECT_EQ(records[0].messages[1].flags, 0x4001);
    EXPECT_EQ(records[1].bus, 7);
    ASSERT_EQ(records[1].messages.size(), 1u);
    EXPECT_EQ(records[1].messages[0].address, 0x24);
    EXPECT_EQ(records[1].messages[0].bytes, (Bytes{0x10, 0x20, 0x30, 0x40}));

    // A bus the chassis does not have: every call fails.
    CIICBase missing("/dev/i2c-9");
    EXPECT_EQ(missing.WriteByte(0x48, out, sizeof(out)), -1);
    EXPECT_EQ(missing.ReadByte(0x48, 0, id, 1), -1);
}

TEST(Relay, PartnerComesOnlyFromTheConfiguredAddressAndMirrorsAreWrapped) {
    CConnectOtherTrellanService relay(nullptr);
    CConnectOtherTrellanService::setConfiguredPartner("192.0.2.7");
    EXPECT_FALSE(relay.parseOtherTrellanServiceData("127.0.0.1"));
    EXPECT_FALSE(relay.parseOtherTrellanServiceData("192.0.2.8"));
    EXPECT_EQ(relay.peerAddress().toString(), "0.0.0.0");
    EXPECT_TRUE(relay.parseOtherTrellanServiceData("192.0.2.7"));
    EXPECT_EQ(relay.peerAddress().toString(), "192.0.2.7");
    CConnectOtherTrellanService::setConfiguredPartner("");
    // No configured partner and no relay client: nobody is taken.
    EXPECT_FALSE(relay.parseOtherTrellanServiceData("192.0.2.9"));
    EXPECT_EQ(relay.peerAddress().toString(), "192.0.2.7");

    Bytes frame(100);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>(i);
    }
    Bytes mirror = CConnectOtherTrellanService::buildMirror(frame.data(), frame.size());
    ASSERT_EQ(mirror.size(), 130u);
    EXPECT_EQ(bytes::getLE16(mirror.data() + 3), 130);
    EXPECT_EQ(bytes::getLE32(mirror.data() + 26), 100u);
    EXPECT_EQ(Bytes(mirror.begin() + 30, mirror.end()), frame);
    // Not connected: nothing is sent by UDP.
    EXPECT_EQ(relay.UdpSendData(mirror.data(), mirror.size()), 0);
}

TEST(Frame0800, JsonHasSortedKeysAndShortFramesAreNotProcessed) {
    Bytes f(35, 0);
    f[16] = 0x08;
    f[18] = 1;
    bytes::putLE16(f.data() + 19, 0x1234);
    f[21] = 0;
    f[22] = 3;
    bytes::putLE32(f.data() + 23, 0xFFFFFFFFu);
    bytes::putLE32(f.data() + 27, 5);
    bytes::putLE32(f.data() + 31, 6);
    EXPECT_EQ(CFpgaToArmFrame0800::statusJson(f.data(), f.size()),
              R"({"isTimeOut":1,"phyConfigStatus":3,"phyErrorPacketCnt":6,"phyId":4660,"phyLink":0,)"
              R"("phyRecvPackCnt":5,"phySendPackCnt":4294967295})");
    CFpgaToArmFrame0800 handler("CFpgaToArmFrame0800");
    auto shortFrame = std::make_shared<SFrameWrapper>();
    shortFrame->assign(f.data(), 34);
    handler.setFrameWrapper(shortFrame);
    EXPECT_FALSE(handler.isComplete());
    auto whole = std::make_shared<SFrameWrapper>();
    whole->assign(f.data(), f.size());
    handler.setFrameWrapper(whole);
    EXPECT_TRUE(handler.isComplete());
}
