#include <gtest/gtest.h>

#include <thread>

#include "HostFrameBuilder.h"
#include "LoopSupport.h"
#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "runtime/common/CSingleton.h"
#include "support/TempDeviceRoot.h"

namespace {

// A command that answers with the status answer (when asked for it) and one push.
class CHostToArmFrame7f0100 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
    FrameList localProcess() override { return {responseSuccess(EReturnStatus_success, 0x0033)}; }
};
REGISTER_CLASS_BY_NAME(CHostToArmFrame7f0100);

class NamedPush : public IDataToHost {
  public:
    NamedPush(uint8_t marker) : IDataToHost("NamedPush"), m_marker(marker) {}
    uint32_t doDetect() override {
        uint32_t offset = 0;
        uint8_t* p = nextRecord(offset, 12);
        if (p != nullptr) {
            writeBlockHeader(p, 0x0abc, 12);
            p[8] = m_marker;
        }
        return offset;
    }
    uint8_t m_marker;
};

class InProcessLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        loop().addStartHook([](event_base*) {});
        m_thread = std::thread([] { CSingleton<CLibevent>::getInstance().run(0, 0); });
        ASSERT_TRUE(looptest::waitFor([] { return CSingleton<CLibevent>::getInstance().isRunning(); }));
        ASSERT_TRUE(loop().getUdpServer()->waitBound(5000));
    }
    void TearDown() override {
        loop().stop();
        m_thread.join();
    }
    static CLibevent& loop() { return CSingleton<CLibevent>::getInstance(); }

    TempDeviceRoot m_root;
    std::thread m_thread;
};

std::shared_ptr<IDataToHost> push(uint8_t marker, uint16_t cmdId) {
    auto p = std::make_shared<NamedPush>(marker);
    tagSInterface iface{};
    p->setCmdIDAndInterface(cmdId, iface);
    return p;
}

}  // namespace

TEST_F(InProcessLoop, StatusAnswerOnlyWhenFlagBitTwoIsSet) {
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(loop().getTcpPort()));
    HostFrame f;
    f.command = 0x7f01;
    f.cmdId = 0x0A0B;
    tcp.send(f.bytes());
    f.flags = 0x04;
    tcp.send(f.bytes());
    auto answer = tcp.readFrame();
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(std::vector<uint8_t>(answer.begin(), answer.begin() + 24),
              (std::vector<uint8_t>{0xEF, 0, 0, 36, 0,    0, 0, 0, 0x0B, 0x0A, 0x01, 0x7f,
                                    0x00, 0, 0, 1,  0x33, 0, 0, 0, 0,    0,    0,    0}));
    EXPECT_TRUE(tcp.read(1, 300).empty()) << "the request without flag bit 2 got no answer";

    // A frame whose length field is below 16 empties the buffer, frames behind it included.
    std::vector<uint8_t> bad(16, 0);
    bad[3] = 15;
    auto good = f.bytes();
    bad.insert(bad.end(), good.begin(), good.end());
    tcp.send(bad);
    EXPECT_TRUE(tcp.read(1, 300).empty());
    tcp.send(f.bytes());
    EXPECT_EQ(tcp.readFrame().size(), 36u) << "the stream is in sync again";
}

TEST_F(InProcessLoop, PushesReachOnlyClientsWhoseSwitchIsOnBatchedWithEndMarkers) {
    looptest::TcpClient subscriber;
    looptest::TcpClient bystander;
    ASSERT_TRUE(subscriber.connectTo(loop().getTcpPort()));
    ASSERT_TRUE(looptest::waitFor([] { return loop().registeredClientCount() == 1; }));
    bufferevent* bev = loop().getTcpClientContextBev(EInterfaceSource_Undeclared);
    ASSERT_NE(bev, nullptr);
    ASSERT_TRUE(bystander.connectTo(loop().getTcpPort()));
    ASSERT_TRUE(looptest::waitFor([] { return loop().registeredClientCount() == 2; }));

    // Queued before anybody listens: they wait.
    IDataToHost::pushSharedPtrToHost({push(1, 0x10), push(2, 0x10)}, UM_Queued);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(CActiveUploadDataThread::current(), nullptr);
    EXPECT_EQ(CActiveUploadDataThread::current()->pendingCount(), 2u);

    loop().setTcpClientSource(bev, EInterfaceSource_PreviewEchoSecond, 1, 0);
    IDataToHost::pushSharedPtrToHost({push(3, 0x20)}, UM_Queued);

    struct Expect {
        size_t size;
        uint8_t marker;
        uint8_t end;
        uint16_t cmdId;
    } expected[] = {{44, 1, 0, 0x10}, {44, 2, 0, 0x10}, {32, 0, 1, 0x10}, {44, 3, 0, 0x20}, {32, 0, 1, 0x20}};
    uint16_t firstIndex = 0;
    for (size_t i = 0; i < 5; ++i) {
        auto frame = subscriber.readFrame();
        ASSERT_EQ(frame.size(), expected[i].size) << i;
        EXPECT_EQ(bytes::getLE16(frame.data()), 0x00F8);
        EXPECT_EQ(frame[12], expected[i].end) << i;
        EXPECT_EQ(bytes::getLE16(frame.data() + 13), expected[i].cmdId) << i;
        if (i == 0) {
            firstIndex = bytes::getLE16(frame.data() + 10);
        }
        EXPECT_EQ(bytes::getLE16(frame.data() + 10), firstIndex + (i < 3 ? 0 : 1)) << i;
        if (expected[i].size == 44) {
            EXPECT_EQ(frame[32 + 8], expected[i].marker);
        }
    }
    EXPECT_TRUE(bystander.read(1, 300).empty()) << "a client without the push switch gets nothing";
}

TEST_F(InProcessLoop, UdpControlCommandsAndFramesAnswerTheSender) {
    looptest::UdpClient udp;
    uint16_t port = static_cast<uint16_t>(loop().getUdpServer()->getBoundPort());
    udp.sendTo(port, looptest::textBytes("xrk-ver?"));
    auto v = udp.receive();
    EXPECT_EQ(std::string(v.begin(), v.end()).rfind("rk-ver: build time ", 0), 0u);

    uint16_t before = CLibevent::m_calibrateDownInterval;
    for (const char* bad : {"pellam-speed:", "pellam-speed:abc", "pellam-speed:70000", "pellam-speed:-5"}) {
        udp.sendTo(port, looptest::textBytes(bad));
        auto a = udp.receive();
        EXPECT_EQ(std::string(a.begin(), a.end()), "pellam-speed: error") << bad;
    }
    EXPECT_EQ(CLibevent::m_calibrateDownInterval, before);
    udp.sendTo(port, looptest::textBytes("pellam-speed: 500"));
    auto ok = udp.receive();
    EXPECT_EQ(std::string(ok.begin(), ok.end()), "pellam-speed:500 OK");
    EXPECT_EQ(CLibevent::m_calibrateDownInterval, 500);

    udp.sendTo(port, looptest::textBytes("register"));
    auto reg = udp.receive();
    EXPECT_EQ(reg, looptest::textBytes(std::string("register ok") + '\0'));
    EXPECT_EQ(loop().getUdpServer()->debuggerCount(), 1u);

    // A registered debugger sees the host frames received on TCP.
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(loop().getTcpPort()));
    auto q = queryFrame(0x7777).bytes();
    tcp.send(q);
    EXPECT_EQ(udp.receive(), q);
    EXPECT_EQ(tcp.readFrame().size(), 8u);
    EXPECT_EQ(udp.receive(), (std::vector<uint8_t>{0xF1, 0, 0, 8, 0, 0, 0, 0})) << "and the answers sent";

    udp.sendTo(port, looptest::textBytes("unregister"));
    EXPECT_EQ(udp.receive(), looptest::textBytes(std::string("unregister ok") + '\0'));
    EXPECT_EQ(loop().getUdpServer()->debuggerCount(), 0u);

    // A short datagram is a frame padded to 16 bytes; its answer goes back to the sender.
    udp.sendTo(port, std::vector<uint8_t>{0x01, 0x00, 0x00, 0x10, 0x00, 0, 0, 0xFF, 0xFF, 0});
    EXPECT_EQ(udp.receive(), (std::vector<uint8_t>{0xF1, 0, 0, 8, 0, 0, 0, 0}));
}

TEST(UdpControl, RegistrationAndSpeedOnlyFromLoopback) {
    CUdpServer server(0);
    ASSERT_TRUE(server.waitBound(5000));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    // Outside 127/8, yet the kernel delivers the replies to this host: no traffic leaves it.
    remote.sin_addr.s_addr = htonl(INADDR_ANY);
    remote.sin_port = htons(5000);
    uint16_t before = CLibevent::m_calibrateDownInterval;
    server.handleDatagram(reinterpret_cast<const uint8_t*>("register"), 8, remote);
    server.handleDatagram(reinterpret_cast<const uint8_t*>("pellam-speed:7"), 14, remote);
    EXPECT_EQ(server.debuggerCount(), 0u);
    EXPECT_EQ(CLibevent::m_calibrateDownInterval, before);

    CUdpServer::setAllowRemoteControl(true);
    server.handleDatagram(reinterpret_cast<const uint8_t*>("register"), 8, remote);
    remote.sin_port = htons(6000);
    server.handleDatagram(reinterpret_cast<const uint8_t*>("register"), 8, remote);
    EXPECT_EQ(server.debuggerCount(), 1u) << "one debugger per address, the port of the latest";
    server.handleDatagram(reinterpret_cast<const uint8_t*>("unregister"), 10, remote);
    EXPECT_EQ(server.debuggerCount(), 0u);
    CUdpServer::setAllowRemoteControl(false);

    EXPECT_EQ(CUdpServer::getIntervalUs("pellam-speed:  42"), 42);
    EXPECT_EQ(CUdpServer::getIntervalUs("no colon"), -1);
}
