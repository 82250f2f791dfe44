#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "ChannelSupport.h"
#include "core/channel/CUsart.h"
#include "core/factory/CObjectFactory.h"
#include "core/loop/CConnectOtherTrellanService.h"
#include "core/vprotocal/hta_frame/CHostToArmFrame00ab00.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/emu/EmulatedI2c.h"

using platform::emu::EmulatedFpga;
using platform::emu::FpgaLink;
using platform::emu::FpgaRequest;
using Bytes = std::vector<uint8_t>;

namespace {

// A host command that records where it came from and answers with the status answer.
class CHostToArmFrame7e0100 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
    FrameList localProcess() override {
        SeenFrames::instance().add(seen("7e0100", m_frame));
        return {responseSuccess(EReturnStatus_success, 0x0042)};
    }
};
REGISTER_CLASS_BY_NAME(CHostToArmFrame7e0100);

// FPGA frames of a command only these tests use.
constexpr uint8_t kTestRequestRaw = 0x7D;
constexpr uint8_t kTestAnswerRaw = 0x7C;
constexpr uint8_t kTestRequestSpi = 0x7B;
constexpr uint8_t kTestAnswerSpi = 0x7A;

class CFpgaToArmFrame7c : public CFpgaToArmBaseFrame {
  public:
    using CFpgaToArmBaseFrame::CFpgaToArmBaseFrame;
    FrameList localProcess() override {
        SeenFrames::instance().add(seen("7c", m_frame));
        return {};
    }
};
REGISTER_CLASS_BY_NAME(CFpgaToArmFrame7c);

class CFpgaToArmFrame7a : public CFpgaToArmBaseFrame {
  public:
    using CFpgaToArmBaseFrame::CFpgaToArmBaseFrame;
    FrameList localProcess() override {
        SeenFrames::instance().add(seen("7a", m_frame));
        return {};
    }
};
REGISTER_CLASS_BY_NAME(CFpgaToArmFrame7a);

Bytes hostFrame(uint8_t flags = 0x04, uint16_t cmdId = 0x0102) {
    HostFrame f;
    f.command = 0x7e01;
    f.cmdId = cmdId;
    f.flags = flags;
    f.payload = {1, 2, 3, 4};
    return f.bytes();
}

Bytes linkHeader(const uint8_t dst[6], const uint8_t src[6], uint8_t typeHigh, uint8_t typeLow) {
    Bytes h(32, 0);
    std::copy(dst, dst + 6, h.begin());
    std::copy(src, src + 6, h.begin() + 6);
    h[12] = typeHigh;
    h[13] = typeLow;
    return h;
}

Bytes fpgaBody(uint8_t cmd, uint8_t marker) {
    return EmulatedFpga::buildFrame(2, 0x80, 0, {cmd, marker, 0, 0, 0, 0, 0, 0});
}

// The real clock, except that the status handler's wait for the FPGA's answer starts only once
// the request has reached the emulated FPGA: a loaded machine may take longer than the wait to
// get the request out, which the FPGA never does.
class StatusAnswerClock : public platform::RealClock {
  public:
    void sleepFor(std::chrono::nanoseconds duration) override {
        if (duration == std::chrono::milliseconds(CHostToArmFrame00ab00::kAnswerWaitMs)) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!requestSent() && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        platform::RealClock::sleepFor(duration);
    }

  private:
    static bool requestSent() {
        for (const auto& f : EmulatedFpga::instance().framesToFpga(FpgaLink::Spi)) {
            if (f.size() > 16 && f[16] == CSPICheckEth2::kCmdStatus) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace

TEST_F(ServiceLoop, UdpStatusRequestGetsRawFrame0800ThenCompactJsonWithSortedKeys) {
    // Outlives the test: loop threads may still be inside one of its calls when it is taken out.
    static StatusAnswerClock clock;
    platform::setClock(&clock);
    struct RestoreClock {
        ~RestoreClock() { platform::setClock(nullptr); }
    } restore;
    platform::emu::Eth2PhyStatus status;
    status.timeOut = 0;
    status.phyId = 0x0201;
    status.link = 1;
    status.configStatus = 0;
    status.sendPackets = 10;
    status.recvPackets = 9;
    status.errorPackets = 70000;
    EmulatedFpga::instance().setEth2Status(status);

    looptest::UdpClient host;
    HostFrame f;
    f.command = 0x00ab;
    f.payload = {0x00, 0x01};
    host.sendTo(static_cast<uint16_t>(loop().getUdpServer()->getBoundPort()), f.bytes());

    Bytes raw = host.receive(5000);
    ASSERT_EQ(raw.size(), 35u);
    EXPECT_EQ(raw[0], 0x02);
    EXPECT_EQ(raw[16], 0x08);
    EXPECT_EQ(raw[17], 0x00);
    EXPECT_EQ(bytes::getLE16(raw.data() + 19), 0x0201);
    EXPECT_EQ(bytes::getLE32(raw.data() + 31), 70000u);
    Bytes json = host.receive(5000);
    EXPECT_EQ(std::string(json.begin(), json.end()),
              R"({"isTimeOut":0,"phyConfigStatus":0,"phyErrorPacketCnt":70000,"phyId":513,"phyLink":1,)"
              R"("phyRecvPackCnt":9,"phySendPackCnt":10})");

    // The FPGA got the 36-byte status request over SPI.
    auto spi = EmulatedFpga::instance().framesToFpga(FpgaLink::Spi);
    ASSERT_FALSE(spi.empty());
    Bytes expected(36, 0);
    expected[0] = 0x01;
    expected[1] = 0xF1;
    expected[3] = 1;
    expected[6] = 0xF1;
    expected[14] = 20;
    expected[16] = 0x07;
    EXPECT_EQ(spi.back(), expected);
}

TEST_F(ServiceLoop, SwitchRequestsSendTheSwitchFrameAndNoAnswer) {
    looptest::UdpClient host;
    const uint16_t port = static_cast<uint16_t>(loop().getUdpServer()->getBoundPort());
    struct Case {
        Bytes payload;
        Bytes expectedTail;  // bytes 16..18 of the frame, empty when none is sent
    };
    const Case cases[] = {
        {{0x02, 0x01}, {0xFE, 0x02, 0x01}},
        {{0x02, 0x05}, {0xFE, 0x02, 0x01}},
        {{0x03, 0x00}, {0xFE, 0x03, 0x00}},
        {{0x04, 0x01}, {}},
    };
    for (const auto& c : cases) {
        EmulatedFpga::instance().clearRecords();
        HostFrame f;
        f.command = 0x00ab;
        f.payload = c.payload;
        host.sendTo(port, f.bytes());
        if (c.expectedTail.empty()) {
            // Sync on a later command: the function-4 request has been handled by then.
            HostFrame probe;
            probe.command = 0x00ab;
            probe.payload = {0x01, 0x01};
            host.sendTo(port, probe.bytes());
            ASSERT_TRUE(looptest::waitFor(
                [] { return !EmulatedFpga::instance().framesToFpga(FpgaLink::Spi).empty(); }));
            auto frames = EmulatedFpga::instance().framesToFpga(FpgaLink::Spi);
            ASSERT_EQ(frames.size(), 1u) << "function 4 sent something";
            EXPECT_EQ(frames[0][17], 0x01);
            continue;
        }
        ASSERT_TRUE(
            looptest::waitFor([] { return !EmulatedFpga::instance().framesToFpga(FpgaLink::Spi).empty(); }));
        Bytes frame = EmulatedFpga::instance().framesToFpga(FpgaLink::Spi).front();
        ASSERT_EQ(frame.size(), 24u);
        EXPECT_EQ(frame[14], 8);
        EXPECT_EQ(Bytes(frame.begin() + 16, frame.begin() + 19), c.expectedTail);
    }
    EXPECT_TRUE(host.receive(200).empty()) << "switch requests are not answered";
    EXPECT_TRUE(EmulatedFpga::instance().eth2Function(3) == false);
    EXPECT_TRUE(EmulatedFpga::instance().eth2Function(2));
}

TEST_F(ServiceLoop, HostFramesOnTheExternalPortAreAnsweredOnIt) {
    int cable = openCable("ttyS4");
    ASSERT_GE(cable, 0);
    Bytes request = hostFrame(0x04, 0x0A0B);
    // Two frames in one write and one frame split over two writes: all three are answered.
    Bytes two = request;
    two.insert(two.end(), request.begin(), request.end());
    ASSERT_EQ(::write(cable, two.data(), two.size()), static_cast<ssize_t>(two.size()));
    ASSERT_EQ(::write(cable, request.data(), 7), 7);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::write(cable, request.data() + 7, request.size() - 7),
              static_cast<ssize_t>(request.size() - 7));
    for (int i = 0; i < 3; ++i) {
        Bytes answer = readHostFrame(cable);
        ASSERT_EQ(answer.size(), 36u) << "answer " << i;
        EXPECT_EQ(answer[0], 0xEF);
        EXPECT_EQ(bytes::getLE16(answer.data() + 8), 0x0A0B);
        EXPECT_EQ(bytes::getLE16(answer.data() + 16), 0x0042);
    }
    auto frames = SeenFrames::instance().of("7e0100");
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& s : frames) {
        EXPECT_EQ(s.channel, FrameChannelType_HTA_RS232);
        EXPECT_EQ(s.fd, CUsart::getInstance().GetExternalUartFd());
    }
    ::close(cable);
}

TEST_F(ServiceLoop, FrontPanelAndLightBoardFramesTakeTheirOwnChannelTypesAndPorts) {
    int panel = openCable("ttyS0");
    int light = openCable("ttyS2");
    int external = openCable("ttyS4");
    ASSERT_GE(panel, 0);
    ASSERT_GE(light, 0);
    Bytes request = hostFrame();
    ASSERT_EQ(::write(panel, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(readHostFrame(panel).size(), 36u);
    ASSERT_EQ(::write(light, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(readHostFrame(light).size(), 36u);

    auto frames = SeenFrames::instance().of("7e0100");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].channel, FrameChannelType_FATA_RS232);
    EXPECT_EQ(frames[0].fd, CUsart::getInstance().GetRS232UsartFd());
    EXPECT_EQ(frames[1].channel, FrameChannelType_LATA_RS232);
    EXPECT_EQ(frames[1].fd, CUsart::getInstance().GetRS232UartCOM2Fd());
    // Nothing strayed to the other ports.
    pollfd p{external, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 100), 0);
    ::close(panel);
    ::close(light);
    ::close(external);
}

TEST_F(ServiceLoop, RawLinkFramesReachTheirHandlerAndThePcapShowsTheLinkForTshark) {
    std::string pcap = m_root("/emulated/raw-link.pcap");
    ASSERT_TRUE(EmulatedFpga::instance().startPcap(pcap));
    EmulatedFpga::instance().setAnswerer(kTestRequestRaw, [](EmulatedFpga& fpga, const FpgaRequest& r) {
        fpga.answer(r, fpgaBody(kTestAnswerRaw, r.byteAt(17)));
    });

    auto record =
        tagSA2FCmdDeal::make(2, static_cast<ESubBoardID>(0x80), 0, 1, {kTestRequestRaw, 0x55, 0, 0});
    CArmToFpgaFrame::sendSFrameWrapper(record, "test");
    ASSERT_TRUE(looptest::waitFor([] { return !SeenFrames::instance().of("7c").empty(); }));
    auto got = SeenFrames::instance().of("7c").front();
    EXPECT_EQ(got.channel, FrameChannelType_FTA_LAN);
    EXPECT_EQ(got.fd, loop().getRawSocketFd());
    ASSERT_EQ(got.bytes.size(), 32u) << "the 64-byte minimum frame less its link header";
    EXPECT_EQ(got.bytes[16], kTestAnswerRaw);
    EXPECT_EQ(got.bytes[17], 0x55);

    // What went to the FPGA: the link header, then the frame, padded to the link's minimum.
    auto sent = EmulatedFpga::instance().framesToFpga(FpgaLink::Raw);
    ASSERT_EQ(sent.size(), 1u);
    taSRawContextMac mac;
    loop().getRawSocketRkMac(mac);
    EXPECT_TRUE(std::equal(mac.bytes, mac.bytes + 32, sent[0].begin()));
    EXPECT_EQ(sent[0].size(), 64u);
    EXPECT_EQ(sent[0][48], kTestRequestRaw);
    EmulatedFpga::instance().stopPcap();
    EmulatedFpga::instance().setAnswerer(kTestRequestRaw, nullptr);

    platform::RealCommandRunner runner;
    auto r = runner.run({"tshark", "-r", pcap, "-T", "fields", "-e", "eth.dst", "-e", "eth.src", "-e",
                         "eth.type", "-e", "frame.len"});
    if (!r.started) {
        GTEST_SKIP() << "tshark is not installed";
    }
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("30:22:33:44:55:66\t40:22:33:44:55:66\t0x0a00\t64"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("40:22:33:44:55:66\t30:22:33:44:55:66\t0x0a00\t64"), std::string::npos)
        << r.output;
}

TEST_F(ServiceLoop, OnlyTheFpgasOwnFramesAreTakenFromTheRawLink) {
    const uint8_t stranger[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t arm[6] = {0x40, 0x22, 0x33, 0x44, 0x55, 0x66};
    const uint8_t fpga[6] = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66};
    struct Case {
        Bytes header;
        uint8_t marker;
        size_t total;  // bytes on the wire
    };
    const Case refused[] = {
        {linkHeader(arm, stranger, 0x0A, 0x00), 1, 64},  // another station
        {linkHeader(arm, fpga, 0x08, 0x00), 2, 64},      // another frame type
        {linkHeader(fpga, arm, 0x0A, 0x00), 3, 64},      // not to the ARM
        {linkHeader(arm, fpga, 0x0A, 0x00), 4, 32},      // header only
    };
    for (const auto& c : refused) {
        Bytes frame = c.header;
        Bytes body = fpgaBody(kTestAnswerRaw, c.marker);
        frame.insert(frame.end(), body.begin(), body.end());
        frame.resize(c.total, 0);
        EmulatedFpga::instance().answerOnRawUnchecked(frame);
    }
    // A good frame behind them: when it is seen, the others have been judged.
    EmulatedFpga::instance().answerOnRaw(fpgaBody(kTestAnswerRaw, 9));
    ASSERT_TRUE(looptest::waitFor([] { return !SeenFrames::instance().of("7c").empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto frames = SeenFrames::instance().of("7c");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes[17], 9);
}

TEST_F(ServiceLoop, FpgaInterruptReadsTheFrameOverSpi) {
    EmulatedFpga::instance().setAnswerer(kTestRequestSpi, [](EmulatedFpga& fpga, const FpgaRequest& r) {
        Bytes body(100, 0);
        body[0] = kTestAnswerSpi;
        body[1] = r.byteAt(17);
        fpga.answer(r, EmulatedFpga::buildFrame(3, 0x80, 1, body), true);
    });
    auto record = tagSA2FCmdDeal::make(3, static_cast<ESubBoardID>(0x80), 1, 1, {kTestRequestSpi, 0x66});
    CArmToFpgaFrame::sendSFrameWrapperSPI(record, "test");
    ASSERT_TRUE(looptest::waitFor([] { return !SeenFrames::instance().of("7a").empty(); }));
    auto got = SeenFrames::instance().of("7a").front();
    EXPECT_EQ(got.channel, FrameChannelType_FTA_SPI);
    ASSERT_EQ(got.bytes.size(), 116u);
    EXPECT_EQ(got.bytes[0], 0x02);
    EXPECT_EQ(bytes::getLE16(got.bytes.data() + 14), 100);
    EXPECT_EQ(got.bytes[17], 0x66);
    EmulatedFpga::instance().setAnswerer(kTestRequestSpi, nullptr);
}

TEST_F(ServiceLoop, I2cFramesGoToTheBus7DeviceWithTheirPrefix) {
    platform::emu::EmulatedI2cBuses::instance().clearRecords();
    auto frame = std::make_shared<SFrameWrapper>();
    const Bytes payload = {0x11, 0x22, 0x33};
    frame->assign(payload.data(), payload.size());
    frame->channelType = FrameChannelType_ARM_IIC7;
    loop().sendData(frame);
    auto records = platform::emu::EmulatedI2cBuses::instance().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bus, 7);
    ASSERT_EQ(records[0].messages.size(), 1u);
    EXPECT_EQ(records[0].messages[0].address, 0x24);
    EXPECT_EQ(records[0].messages[0].bytes, (Bytes{0x06, 0x11, 0x22, 0x33}));
}

namespace {

int boundUdp(const char* ip, uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, ip, &a.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

int tcpFrom(const char* ip, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, ip, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Bytes recvSome(int fd, size_t n, int timeoutMs = 3000) {
    Bytes out;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0) {
            break;
        }
        uint8_t buf[4096];
        ssize_t r = ::recv(fd, buf, sizeof(buf), 0);
        if (r <= 0) {
            break;
        }
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

}  // namespace

TEST_F(ServiceLoop, RelayTakesOnlyTheRelayClientsAddressAndMirrorsHostBytesAndFpgaFrames) {
    CConnectOtherTrellanService::setConfiguredPartner("");
    CConnectOtherTrellanService* relay = loop().getRelay();
    ASSERT_NE(relay, nullptr);
    const uint16_t udpPort = static_cast<uint16_t>(loop().getUdpServer()->getBoundPort());

    // An announcement before any relay client exists is refused.
    uint16_t strangerPort = 0;
    int stranger = boundUdp("127.0.0.3", strangerPort);
    auto sendTo = [&](int fd, const Bytes& b) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(udpPort);
        ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    };
    const Bytes announce = {0xEB, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes version = looptest::textBytes("rk-ver");
    sendTo(stranger, announce);
    sendTo(stranger, version);
    ASSERT_FALSE(recvSome(stranger, 1).empty());
    EXPECT_EQ(relay->peerAddress().toString(), "0.0.0.0");

    // The partner device's service connects from 127.0.0.2 and declares itself.
    int partnerTcp = tcpFrom("127.0.0.2", loop().getTcpPort());
    ASSERT_GE(partnerTcp, 0);
    ASSERT_TRUE(looptest::waitFor([&] { return loop().registeredClientCount() == 1; }));
    bufferevent* partnerBev = loop().getTcpClientContextBev(EInterfaceSource_Undeclared);
    ASSERT_NE(partnerBev, nullptr);
    loop().setTcpClientSource(partnerBev, EInterfaceSource_OtherTrellanService, 0, 0);

    uint16_t partnerUdpPort = 0;
    int partnerUdp = boundUdp("127.0.0.2", partnerUdpPort);
    relay->setPeerPort(partnerUdpPort);
    sendTo(stranger, announce);
    sendTo(partnerUdp, announce);
    ASSERT_TRUE(looptest::waitFor([&] { return relay->peerAddress().toString() == "127.0.0.2"; }));
    sendTo(stranger, announce);
    sendTo(stranger, version);
    ASSERT_FALSE(recvSome(stranger, 1).empty());
    EXPECT_EQ(relay->peerAddress().toString(), "127.0.0.2") << "a stranger took over the relay";

    // Host bytes: the chunk that finds the relay client is not mirrored, the next ones are.
    looptest::TcpClient host;
    ASSERT_TRUE(host.connectTo(loop().getTcpPort()));
    const Bytes beat = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};
    host.send(beat);
    ASSERT_EQ(host.read(8).size(), 8u);
    ASSERT_TRUE(looptest::waitFor([&] { return relay->isConnected(); }));
    host.send(beat);
    EXPECT_EQ(recvSome(partnerTcp, 8), beat);

    // An FPGA frame from the raw link goes to the partner by UDP, wrapped.
    EmulatedFpga::instance().answerOnRaw(fpgaBody(kTestAnswerRaw, 7));
    Bytes mirror = recvSome(partnerUdp, 1);
    // The announcement is a discovery probe as well: its answers may come first.
    while (mirror.size() == 47u && mirror[0] == 0xEA) {
        mirror = recvSome(partnerUdp, 1);
    }
    ASSERT_EQ(mirror.size(), 62u);
    EXPECT_EQ(bytes::getLE16(mirror.data()), 0x0082);
    EXPECT_EQ(mirror[2], 0x01);
    EXPECT_EQ(bytes::getLE16(mirror.data() + 3), 62);
    EXPECT_EQ(bytes::getLE16(mirror.data() + 7), 0xFFFF);
    EXPECT_EQ(mirror[16], 1);
    EXPECT_EQ(bytes::getLE32(mirror.data() + 26), 32u);
    EXPECT_EQ(mirror[30 + 16], kTestAnswerRaw);

    // Once the relay client has gone, nothing more is mirrored.
    ::close(partnerTcp);
    ASSERT_TRUE(looptest::waitFor([&] { return !relay->isConnected(); }));
    EmulatedFpga::instance().answerOnRaw(fpgaBody(kTestAnswerRaw, 8));
    EXPECT_TRUE(recvSome(partnerUdp, 1, 300).empty());
    ::close(partnerUdp);
    ::close(stranger);
}
