#include <gtest/gtest.h>

#include <mutex>

#include "LogLines.h"
#include "PushFrames.h"
#include "ClockSteps.h"
#include "ScriptedPeer.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/LogCrossPlatform.h"
#include "transport/CmdAnalysisProtocolV.h"
#include "transport/DetectRecords.h"
#include "transport/DeviceChainIOTCP.h"
#include "transport/DeviceChainIOTCPNew.h"
#include "transport/DeviceChainIOUDP.h"
#include "transport/DeviceManager.h"

namespace {

const std::vector<uint8_t> kVHeartbeat = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};

// A V detect request for the basic information, packed as the library packs it.
void packDetect(CSendCmdReceiveData& record, uint32_t timeOutMs = 5000) {
    CCmdAnalysisProtocolV packer(SCreateSetInfo{});
    SVHSDetectSenderInfo detect;
    const uint32_t id = 0;
    packer.CommandPack(0x80AB, 0, &id, 1, 0, 0, nullptr, 0, detect.bytes, SVHSDetectSenderInfo::kSize,
                       &record);
    record.SetTimeOut(timeOutMs);
}

std::vector<uint8_t> singleAnswer(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f(8, 0);
    bytes::putLE16(f.data(), 0x00F1);
    f.insert(f.end(), body.begin(), body.end());
    bytes::putLE16(f.data() + 3, static_cast<uint16_t>(f.size()));
    return f;
}

// One exchange as the device-set transport runs it.
struct Exchange {
    explicit Exchange(CDeviceChainIO& link) : link(link) {
        wake.SemaphoreInit();
        link.SetNotifyCallback(&wake);
    }
    bool start(CSendCmdReceiveData& record) {
        wake.SemaphoreIncrease();
        const bool awaiting = link.WriteRead(&record);
        if (!awaiting) {
            wake.SemaphoreDecrease();
        }
        return awaiting;
    }
    void finish() {
        wake.ThreadWaitNotify();
        link.CancelNotifyCallback();
    }
    CDeviceChainIO& link;
    CThreadNotifyCallback wake;
};

std::vector<uint8_t> answerBytes(CSendCmdReceiveData& r) {
    std::vector<uint8_t> out(r.GetAllReceiveDataLen());
    r.GetAllReceiveData(out.data(), static_cast<int>(out.size()));
    return out;
}

}  // namespace

TEST(TcpLink, HeaderSplitThreeAndFiveIsJoined) {
    ScriptedPeer peer;
    CDeviceChainIOTCP link(4, ScriptedPeer::address(), peer.port);
    ASSERT_TRUE(link.IsOpen());
    CSendCmdReceiveData record;
    packDetect(record);
    Exchange x(link);
    ASSERT_TRUE(x.start(record));
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.received(0).size() >= 128; }));
    const auto answer = singleAnswer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    peer.send(0, std::vector<uint8_t>(answer.begin(), answer.begin() + 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peer.send(0, std::vector<uint8_t>(answer.begin() + 3, answer.begin() + 8));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peer.send(0, std::vector<uint8_t>(answer.begin() + 8, answer.end()));
    x.finish();
    EXPECT_EQ(record.GetRetHRESULT(), 0u);
    EXPECT_EQ(answerBytes(record), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(TcpLink, BadLengthsAreDroppedAndTheLinkResynchronises) {
    LogLines log;
    ScriptedPeer peer;
    CDeviceChainIOTCP link(4, ScriptedPeer::address(), peer.port);
    CSendCmdReceiveData record;
    packDetect(record, 10000);
    Exchange x(link);
    ASSERT_TRUE(x.start(record));
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.received(0).size() >= 128; }));
    // A length below the header, then a body that stops short of its length field.
    peer.send(0, {0xF1, 0x00, 0x00, 0x04, 0x00, 0, 0, 0});
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return log.has("frame length 4 is out of range; dropped."); }));
    auto cut = singleAnswer(std::vector<uint8_t>(100, 0xEE));
    cut.resize(40);
    peer.send(0, cut);
    ASSERT_TRUE(ScriptedPeer::waitFor(
        [&] { return log.has("frame of 108 bytes stopped after 40 bytes; dropped."); }));
    peer.send(0, singleAnswer({0x42}));
    x.finish();
    EXPECT_EQ(record.GetRetHRESULT(), 0u);
    EXPECT_EQ(answerBytes(record), std::vector<uint8_t>{0x42});
}

TEST(TcpLink, CheckBytesAndTimeOut) {
    ScriptedPeer peer;
    CDeviceChainIOTCP link(4, ScriptedPeer::address(), peer.port);
    {
        CSendCmdReceiveData record;
        packDetect(record);
        record.AddCheckData({0, 0xF9});
        Exchange x(link);
        ASSERT_TRUE(x.start(record));
        ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.received(0).size() >= 128; }));
        peer.send(0, singleAnswer({1}));
        x.finish();
        EXPECT_EQ(record.GetRetHRESULT(), 0xE0830034u);
    }
    {
        CSendCmdReceiveData noAnswer;
        const uint8_t bytes[] = {1, 2, 3};
        noAnswer.SetSendData(bytes, 3);
        Exchange x(link);
        EXPECT_FALSE(x.start(noAnswer));
        x.finish();
        EXPECT_EQ(noAnswer.GetRetHRESULT(), 0u);
        CSendCmdReceiveData empty;
        EXPECT_FALSE(link.WriteRead(&empty));
        EXPECT_EQ(empty.GetRetHRESULT(), 0xE0830021u);
    }
}

TEST(TcpLink, SilentPeerEndsTheExchangeByTimeOut) {
    // The clock outlives the link: its threads wait on it.
    ManualClockScope manual;
    ScriptedPeer peer;
    CDeviceChainIOTCP link(4, ScriptedPeer::address(), peer.port);
    CSendCmdReceiveData record;
    packDetect(record, 500);
    Exchange x(link);
    manual.step(std::chrono::milliseconds(10), std::chrono::milliseconds(1), 2);  // past the frame gap
    ASSERT_TRUE(x.start(record));
    const auto sentAt = manual.clock.now();
    manual.step(std::chrono::seconds(5), std::chrono::milliseconds(1), 1,
                [&] { return x.wake.SemaphoreValue() == 0; });
    x.finish();
    EXPECT_GE(manual.clock.now() - sentAt, std::chrono::milliseconds(500));
    EXPECT_EQ(record.GetRetHRESULT(), 0xE0830033u);
}

TEST(TcpLink, MultiPacketAnswerInOrderOnly) {
    LogLines log;
    ScriptedPeer peer;
    CDeviceChainIOTCP link(4, ScriptedPeer::address(), peer.port);
    CSendCmdReceiveData record;
    packDetect(record, 10000);
    Exchange x(link);
    ASSERT_TRUE(x.start(record));
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.received(0).size() >= 128; }));
    auto packet = [](uint16_t index, uint8_t fill) {
        std::vector<uint8_t> f(26 + 10, fill);
        std::fill(f.begin(), f.begin() + 26, 0);
        bytes::putLE16(f.data(), 0x00F9);
        bytes::putLE16(f.data() + 3, static_cast<uint16_t>(f.size()));
        bytes::putLE32(f.data() + 8, 3 * 26 + 30);
        bytes::putLE16(f.data() + 12, 3);
        bytes::putLE16(f.data() + 14, index);
        return f;
    };
    peer.send(0, packet(2, 9));
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return log.has("Detect answer 0xf9: packet index error."); }));
    peer.send(0, packet(0, 1));
    peer.send(0, packet(1, 2));
    peer.send(0, packet(2, 3));
    x.finish();
    EXPECT_EQ(record.GetRetHRESULT(), 0u);
    const auto data = answerBytes(record);
    ASSERT_EQ(data.size(), 30u);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[29], 3);
}

TEST(TcpLink, HeartbeatEverySecondOfTheInjectedClock) {
    ManualClockScope manual;
    ScriptedPeer peer;
    CDeviceChainIOTCP link(4, ScriptedPeer::address(), peer.port);
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.connections() == 1; }));
    for (size_t beats = 1; beats <= 3; ++beats) {
        manual.step(std::chrono::milliseconds(990), std::chrono::milliseconds(10), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(peer.received(0).size(), (beats - 1) * 8) << "none before the second is over";
        manual.step(std::chrono::milliseconds(10), std::chrono::milliseconds(10), 2);
        ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.received(0).size() >= beats * 8; })) << beats;
        EXPECT_EQ(peer.received(0).size(), beats * 8);
    }
    const auto in = peer.received(0);
    EXPECT_EQ(std::vector<uint8_t>(in.end() - 8, in.end()), kVHeartbeat);
}

TEST(TcpLinkWithUpload, ReconnectsAfterSilenceAndSendsItsConnectFrameFirst) {
    ManualClockScope manual;
    ScriptedPeer peer;
    CDeviceChainIOTCPNew link(4, ScriptedPeer::address(), peer.port);
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.connections() == 1; }));
    manual.step(std::chrono::milliseconds(10), std::chrono::milliseconds(1), 2);
    CSendCmdReceiveData connect;
    const std::vector<uint8_t> hello = {0x82, 0x00, 0x00, 0x15, 0x00, 0, 0, 0, 0, 0, 0,
                                        0,    0,    0,    0,    0,    1, 0, 0, 0, 1};
    connect.SetSendData(hello.data(), static_cast<uint32_t>(hello.size()));
    link.SetConnectObject(connect);
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.received(0).size() == hello.size(); }));
    // The peer stays silent; after more than 3 s the heartbeat opens a new connection.
    manual.step(std::chrono::milliseconds(3000), std::chrono::milliseconds(10), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(peer.connections(), 1u) << "3 s of silence are not yet too long";
    manual.step(std::chrono::milliseconds(2000), std::chrono::milliseconds(10), 2,
                [&] { return peer.connections() >= 2; });
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return peer.received(1).size() >= hello.size() + 8; }));
    const auto again = peer.received(1);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + static_cast<long>(hello.size())), hello);
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + static_cast<long>(hello.size()),
                                   again.begin() + static_cast<long>(hello.size()) + 8),
              kVHeartbeat);
}

TEST(TcpLinkWithUpload, PushedBatchesArriveAsOneUpdate) {
    LogLines log;
    ScriptedPeer peer;
    CDeviceChainIOTCPNew link(4, ScriptedPeer::address(), peer.port);
    std::mutex mutex;
    std::vector<SVActiveUpdateData> updates;
    std::vector<unsigned int> addresses;
    ActiveUpdateFunction function = [&](unsigned int address, const SVActiveUpdateData& u) {
        std::lock_guard<std::mutex> lock(mutex);
        updates.push_back(u);
        addresses.push_back(address);
    };
    // With a star-network set current, the update names the link it came from.
    SCreateSetInfo star;
    star.cnntType = CNNT_TCP_STAR;
    CDeviceManager::getInstance()->SetCurDeviceSet(std::make_unique<CDeviceSet>(star));
    CSendCmdReceiveData subscribe;
    const std::vector<uint8_t> frame = {0x82, 0x00, 0x00, 0x15, 0, 0, 0, 0xFF, 0xFF, 0, 0,
                                        0,    0,    0,    0,    0, 5, 0, 0,    0,    3};
    subscribe.SetSendData(frame.data(), static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(link.EnableDataActiveUpdate(subscribe, function), 0u);
    EXPECT_EQ(link.EnableDataActiveUpdate(subscribe, function), 0u) << "one channel only";
    ASSERT_TRUE(ScriptedPeer::waitFor(
        [&] { return peer.connections() == 2 && peer.received(1).size() >= frame.size(); }));
    EXPECT_EQ(peer.received(1), frame);

    // A foreign update id and an out-of-order packet are dropped; the block header split over the
    // packets is joined.
    const auto blocks = [] {
        auto a = pushtest::block(0x80, 20, 1);
        auto b = pushtest::block(0x80, 28, 2);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }();
    const auto batch = pushtest::frames(pushtest::Batch{}, blocks, {23, 25});
    pushtest::Batch foreign;
    foreign.updateId = 0x77;
    std::vector<uint8_t> stream = batch[0];
    const auto other = pushtest::frames(foreign, blocks, {23, 25});
    stream.insert(stream.end(), other[1].begin(), other[1].end());
    peer.send(1, std::vector<uint8_t>(stream.begin(), stream.begin() + 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.send(1, std::vector<uint8_t>(stream.begin() + 3, stream.end()));
    ASSERT_TRUE(ScriptedPeer::waitFor(
        [&] { return log.has("update id is different(updateId=0x0077, updateIdWant=0x0010)."); }));
    peer.send(1, batch[1]);
    ASSERT_TRUE(ScriptedPeer::waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !updates.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(updates.size(), 1u);
        ASSERT_EQ(updates[0].blocks.size(), 2u);
        EXPECT_EQ(updates[0].blocks[1].length, 28u);
        EXPECT_EQ(updates[0].blocks[1].data[27], 2);
        EXPECT_EQ(addresses[0], ScriptedPeer::address());
    }
    CDeviceManager::getInstance()->SetCurDeviceSet(nullptr);
    link.DisableDataActiveUpdate();
    link.DisableDataActiveUpdate();
    EXPECT_TRUE(log.has("data active update is already disable."));
}

TEST(UdpLink, IgnoresDatagramsFromOtherSenders) {
    int device = ::socket(AF_INET, SOCK_DGRAM, 0);
    int stranger = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(device, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::bind(stranger, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(device, reinterpret_cast<sockaddr*>(&a), &len);
    CDeviceChainIOUDP link(ScriptedPeer::address(), ntohs(a.sin_port));
    CSendCmdReceiveData record;
    packDetect(record, 3000);
    Exchange x(link);
    ASSERT_TRUE(x.start(record));
    uint8_t buf[2048];
    sockaddr_in from{};
    len = sizeof(from);
    ASSERT_EQ(::recvfrom(device, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len), 128);
    const auto fake = singleAnswer({0x66});
    ::sendto(stranger, fake.data(), fake.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof(from));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto real = singleAnswer({0x11, 0x22});
    ::sendto(device, real.data(), real.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof(from));
    x.finish();
    EXPECT_EQ(record.GetRetHRESULT(), 0u);
    EXPECT_EQ(answerBytes(record), (std::vector<uint8_t>{0x11, 0x22}));
    ::close(device);
    ::close(stranger);
}
