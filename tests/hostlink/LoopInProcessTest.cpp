#include <gtest/gtest.h>

#include <mutex>
#include <netinet/tcp.h>
#include <thread>

#include "HostFrameBuilder.h"
#include "LoopSupport.h"
#include "core/factory/CObjectFactory.h"
#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/detectAnswer/CCoreAnswerSource.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "runtime/services/CConfigParamManager.h"
#include "support/TempDeviceRoot.h"

namespace {

// A command that answers with the status answer (when asked for it) and one push.
class CHostToArmFrame7f0100 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
    FrameList localProcess() override { return {responseSuccess(EReturnStatus_success, 0x0033)}; }
};
REGISTER_CLASS_BY_NAME(CHostToArmFrame7f0100);

// Records every frame it takes: the payload's first four bytes (a sequence number) and its size.
struct SeenFrames {
    std::mutex mutex;
    std::vector<std::pair<uint32_t, size_t>> seen;
    std::vector<std::vector<uint8_t>> payloads;
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        seen.clear();
        payloads.clear();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
    bool has(uint32_t seq) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& s : seen) {
            if (s.first == seq) {
                return true;
            }
        }
        return false;
    }
};
SeenFrames g_seen;

class CHostToArmFrame7f0200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
    FrameList localProcess() override {
        auto payload = getDataCopiedVector(m_frame->bufferSize - getHeaderLength(), 0);
        std::lock_guard<std::mutex> lock(g_seen.mutex);
        g_seen.seen.emplace_back(getDataCopied<uint32_t>(0), payload.size());
        g_seen.payloads.push_back(std::move(payload));
        return {};
    }
};
REGISTER_CLASS_BY_NAME(CHostToArmFrame7f0200);

std::vector<uint8_t> numbered(uint32_t seq, size_t payloadSize = 8) {
    HostFrame f;
    f.command = 0x7f02;
    f.payload.assign(payloadSize, 0x5A);
    bytes::putLE32(f.payload.data(), seq);
    return f.bytes();
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A 3,000-byte answer block.
class CDetect7e01 : public IDataToHost {
  public:
    static constexpr uint32_t kLength = 3000;
    explicit CDetect7e01(std::string name) : IDataToHost(std::move(name)) { m_detectCode = 0x7e01; }
    uint32_t doDetect() override {
        uint32_t offset = 0;
        uint8_t* p = nextRecord(offset, kLength, "SBlock");
        if (p != nullptr) {
            writeBlockHeader(p, m_detectCode, static_cast<uint16_t>(kLength));
            for (uint32_t i = 8; i < kLength; ++i) {
                p[i] = static_cast<uint8_t>(i * 13);
            }
        }
        return offset;
    }
};
REGISTER_CLASS_BY_NAME(CDetect7e01);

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

    // A header whose length field is below 16 is refused; the frame behind it is still found.
    std::vector<uint8_t> bad(16, 0);
    bad[3] = 15;
    auto good = f.bytes();
    bad.insert(bad.end(), good.begin(), good.end());
    tcp.send(bad);
    EXPECT_EQ(tcp.readFrame().size(), 36u);
    tcp.send(f.bytes());
    EXPECT_EQ(tcp.readFrame().size(), 36u) << "the stream stays in sync";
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

    // The subscription: client kind 14, push switch on.
    HostFrame subscribe;
    subscribe.command = 0x0082;
    subscribe.payload = {EInterfaceSource_PreviewEchoSecond, 0, 0, 0, 0x01};
    subscriber.send(subscribe.bytes());
    ASSERT_TRUE(looptest::waitFor([] { return loop().getUploadDataTcpClientContexts().size() == 1; }));
    EXPECT_EQ(loop().getTcpClientContextBev(EInterfaceSource_PreviewEchoSecond), bev);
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
    EXPECT_EQ(CLibevent::m_calibrateDownInterval.load(), before);
    udp.sendTo(port, looptest::textBytes("pellam-speed: 500"));
    auto ok = udp.receive();
    EXPECT_EQ(std::string(ok.begin(), ok.end()), "pellam-speed:500 OK");
    EXPECT_EQ(CLibevent::m_calibrateDownInterval.load(), 500);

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
    EXPECT_EQ(CLibevent::m_calibrateDownInterval.load(), before);

    // The debug configuration opens them to the network.
    CConfigParamManager* cfg = CCenterManager::getInstance().getConfigParamManager();
    ASSERT_NE(cfg, nullptr);
    ASSERT_TRUE(cfg->loadParamFromJson({{CUdpServer::kRemoteControlKey, "true"}}));
    server.handleDatagram(reinterpret_cast<const uint8_t*>("register"), 8, remote);
    EXPECT_EQ(server.debuggerCount(), 1u);
    ASSERT_TRUE(cfg->loadParamFromJson(nlohmann::json::object()));
    server.handleDatagram(reinterpret_cast<const uint8_t*>("unregister"), 10, remote);
    EXPECT_EQ(server.debuggerCount(), 1u) << "closed again";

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

TEST_F(InProcessLoop, EveryFrameReachesItsHandlerOnceHoweverTheStreamIsCut) {
    g_seen.clear();
    uint32_t fence = 1000;
    // Frames are handled in arrival order, so once the fence is seen everything before it was.
    auto settle = [&](looptest::TcpClient& tcp) {
        tcp.send(numbered(++fence));
        return looptest::waitFor([&] { return g_seen.has(fence); });
    };
    auto countOf = [](uint32_t seq) {
        std::lock_guard<std::mutex> lock(g_seen.mutex);
        return std::count_if(g_seen.seen.begin(), g_seen.seen.end(),
                             [&](const auto& s) { return s.first == seq; });
    };
    Split split;
    split.command = 0x7f02;
    split.sub = 0;
    auto bigPayload = payloadOf(3000);
    bytes::putLE32(bigPayload.data(), 77);
    auto packets = makePackets(split, bigPayload, 1200);
    ASSERT_EQ(packets.size(), 3u);

    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(loop().getTcpPort()));
    int one = 1;
    setsockopt(tcp.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

    // One frame across two reads.
    auto f1 = numbered(1, 40);
    tcp.send(std::vector<uint8_t>(f1.begin(), f1.begin() + 7));
    ASSERT_TRUE(looptest::waitFor([] { return loop().registeredClientCount() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tcp.send(std::vector<uint8_t>(f1.begin() + 7, f1.end()));
    // Three frames and a heartbeat in one read.
    tcp.send(concat({numbered(2), {0x99, 0x99, 0x00, 0x08, 1, 2, 3, 4}, numbered(3), numbered(4)}));
    EXPECT_EQ(tcp.read(8), (std::vector<uint8_t>{0x99, 0x99, 0x00, 0x08, 0, 0, 0, 0}));
    // A multi-packet command whose split header is cut between two reads.
    tcp.send(std::vector<uint8_t>(packets[0].begin(), packets[0].begin() + 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tcp.send(concat({std::vector<uint8_t>(packets[0].begin() + 20, packets[0].end()), packets[1]}));
    tcp.send(packets[2]);
    // Garbage between frames: a header that cannot be a frame, loose bytes, a short tail.
    std::vector<uint8_t> garbage = {0x01, 0x02, 0x03, 0x04, 0x00, 0xFF, 0x10, 0x20, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x33, 0x44};
    tcp.send(concat({numbered(5), garbage, numbered(6), garbage}));
    tcp.send(numbered(7));
    ASSERT_TRUE(settle(tcp));
    for (uint32_t seq : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 77u}) {
        EXPECT_EQ(countOf(seq), 1) << "frame " << seq;
    }
    {
        std::lock_guard<std::mutex> lock(g_seen.mutex);
        auto it =
            std::find_if(g_seen.seen.begin(), g_seen.seen.end(), [](const auto& s) { return s.first == 77; });
        ASSERT_NE(it, g_seen.seen.end());
        EXPECT_EQ(g_seen.payloads[static_cast<size_t>(it - g_seen.seen.begin())], bigPayload);
    }

    // Everything again, one byte per write.
    g_seen.clear();
    auto stream = concat({numbered(11),
                          {0x99, 0x99, 0x00, 0x08, 0, 0, 0, 0},
                          packets[0],
                          packets[1],
                          packets[2],
                          garbage,
                          numbered(12, 100)});
    for (uint8_t b : stream) {
        tcp.send({b});
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(tcp.read(8), (std::vector<uint8_t>{0x99, 0x99, 0x00, 0x08, 0, 0, 0, 0}));
    ASSERT_TRUE(settle(tcp));
    for (uint32_t seq : {11u, 77u, 12u}) {
        EXPECT_EQ(countOf(seq), 1) << "dripped frame " << seq;
    }
    EXPECT_EQ(g_seen.count(), 4u) << "nothing else reached the handler";
}

TEST_F(InProcessLoop, QueryAnswersOverTcp) {
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(loop().getTcpPort()));

    tcp.send(queryFrame(0x7777).bytes());
    EXPECT_EQ(tcp.readFrame(), (std::vector<uint8_t>{0xF1, 0x00, 0x00, 0x08, 0, 0, 0, 0}));
    tcp.send(queryFrame(0x7777, true, 0x4321).bytes());
    auto packet = tcp.readFrame();
    ASSERT_EQ(packet.size(), 26u);
    EXPECT_EQ(bytes::getLE16(packet.data()), 0x00F9);
    EXPECT_EQ(bytes::getLE16(packet.data() + 16), 0x4321);

    // A 3,000-byte block with the large-answers flag: 1,400 + 1,400 + 200 bytes in packets.
    tcp.send(queryFrame(0x7e01, true, 0x0C0D).bytes());
    std::vector<uint8_t> block;
    const size_t sizes[] = {1400, 1400, 200};
    for (uint16_t i = 0; i < 3; ++i) {
        auto p = tcp.readFrame();
        ASSERT_EQ(p.size(), 26u + sizes[i]) << i;
        EXPECT_EQ(bytes::getLE16(p.data()), 0x00F9);
        EXPECT_EQ(bytes::getLE16(p.data() + 12), 3) << "packet count";
        EXPECT_EQ(bytes::getLE16(p.data() + 14), i) << "packet index";
        EXPECT_EQ(bytes::getLE16(p.data() + 16), 0x0C0D) << "the request's command identifier";
        block.insert(block.end(), p.begin() + 26, p.end());
    }
    ASSERT_EQ(block.size(), CDetect7e01::kLength);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8),
              (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0x01, 0x7e, 0xB8, 0x0B}));
    for (uint32_t i = 8; i < CDetect7e01::kLength; ++i) {
        ASSERT_EQ(block[i], static_cast<uint8_t>(i * 13)) << i;
    }
    EXPECT_TRUE(tcp.read(1, 200).empty()) << "no status answer was asked for";
}

TEST_F(InProcessLoop, BasicInformationBlockOverTcp) {
    struct Source : ICoreAnswerSource {
        uint8_t getDeviceType() override { return 41; }
        std::array<uint8_t, 49> getDeviceUserAccountPassword() override {
            std::array<uint8_t, 49> a{};
            a.fill('x');
            return a;
        }
    };
    setCoreAnswerSource(std::make_shared<Source>());
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(loop().getTcpPort()));
    tcp.send(queryFrame(0x0060).bytes());
    auto answer = tcp.readFrame();
    setCoreAnswerSource(nullptr);
    ASSERT_EQ(answer.size(), 308u);
    EXPECT_EQ(std::vector<uint8_t>(answer.begin(), answer.begin() + 8),
              (std::vector<uint8_t>{0xF1, 0, 0, 0x34, 0x01, 0, 0, 0}));
    const uint8_t* block = answer.data() + 8;
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8),
              (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0x60, 0x00, 0x2C, 0x01}));
    EXPECT_EQ(block[16], 41) << "model identifier";
    EXPECT_EQ(block[58], 'x') << "account";
    for (int i = 90; i < 106; ++i) {
        EXPECT_EQ(block[i], 0) << "the password never leaves the device, byte " << i;
    }
}

TEST_F(InProcessLoop, AHostThatReadsNothingIsCutOffInsteadOfGrowingMemory) {
    looptest::TcpClient lazy;
    ASSERT_TRUE(lazy.connectTo(loop().getTcpPort()));
    ASSERT_TRUE(looptest::waitFor([] { return loop().registeredClientCount() == 1; }));
    bufferevent* bev = loop().getTcpClientContextBev(EInterfaceSource_Undeclared);
    ASSERT_NE(bev, nullptr);
    std::vector<uint8_t> big(60000, 0x42);
    size_t sent = 0;
    while (loop().getTcpClientContextSource(bev) == EInterfaceSource_Undeclared && sent < 1000) {
        auto frame = wrapBytes(big);
        frame->interface.bev = bev;
        loop().sendDataToHost(frame);
        ++sent;
    }
    EXPECT_EQ(loop().getTcpClientContextSource(bev), 0) << "disabled after " << sent << " frames";
    EXPECT_LE(sent * big.size(), CLibevent::kMaxClientOutputBytes + 64u * 1024 * 1024)
        << "the kernel's buffers aside, no more than the limit was queued";
}

TEST(HostClients, HeartbeatExpiryIsJudgedOnTheMonotonicClock) {
    tagCTcpHeartBeatTimer timer;
    timer.period = CLibevent::kHeartBeatPeriodS;
    auto setLast = [&](std::chrono::steady_clock::duration ago) {
        timer.lastRestart.store((std::chrono::steady_clock::now() - ago).time_since_epoch().count());
    };
    setLast(std::chrono::seconds(CLibevent::kHeartBeatPeriodS - 1));
    EXPECT_FALSE(timer.expire());
    EXPECT_GT(timer.remaining(), std::chrono::milliseconds(500));
    EXPECT_LE(timer.remaining(), std::chrono::seconds(1));
    setLast(std::chrono::seconds(CLibevent::kHeartBeatPeriodS));
    EXPECT_TRUE(timer.expire());
    EXPECT_LE(timer.remaining(), std::chrono::steady_clock::duration::zero());
}

TEST(ActiveUpload, PushesWaitingForAClientAreBounded) {
    CActiveUploadDataThread thread;
    std::vector<std::shared_ptr<IDataToHost>> pushes;
    for (size_t i = 0; i < CActiveUploadDataThread::kMaxPending + 10; ++i) {
        pushes.push_back(push(static_cast<uint8_t>(i), static_cast<uint16_t>(i)));
    }
    thread.addSharedPtrPushObjAndActive(pushes, UM_Queued);
    EXPECT_EQ(thread.pendingCount(), CActiveUploadDataThread::kMaxPending);
}
