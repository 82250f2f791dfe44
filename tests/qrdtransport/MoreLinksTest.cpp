#include <gtest/gtest.h>

#include "ScriptedPeer.h"
#include "platform/ByteOrder.h"
#include "transport/CmdAnalysisProtocolS.h"
#include "transport/CmdAnalysisProtocolZ.h"
#include "transport/DeviceChainIOTCP.h"
#include "transport/DeviceChainIOTCPOld.h"
#include "transport/DeviceChainIOUDP.h"
#include "transport/DeviceManager.h"

namespace {

std::vector<uint8_t> answerBytes(CSendCmdReceiveData& r) {
    std::vector<uint8_t> out(r.GetAllReceiveDataLen());
    r.GetAllReceiveData(out.data(), static_cast<int>(out.size()));
    return out;
}

// Runs one exchange as the device-set transport does and waits for its end.
void exchange(CDeviceChainIO& link, CSendCmdReceiveData& record, const std::function<void()>& peerSide) {
    CThreadNotifyCallback wake;
    wake.SemaphoreInit();
    link.SetNotifyCallback(&wake);
    wake.SemaphoreIncrease();
    if (!link.WriteRead(&record)) {
        wake.SemaphoreDecrease();
    }
    peerSide();
    wake.ThreadWaitNotify();
    link.CancelNotifyCallback();
}

}  // namespace

TEST(LegacyTcpLink, FixedSizeDetectAnswerAndAcknowledgements) {
    ScriptedPeer peer;
    CDeviceChainIOTCPOld link(ScriptedPeer::address(), peer.port);
    ASSERT_TRUE(link.IsOpen());
    CCmdAnalysisProtocolS packer(SCreateSetInfo{PRC_CLASS_S, PRC_SUBCLASS_PLAYBOX, 0, CNNT_TCP, ""});
    const uint32_t id = 0;
    {
        // The detect answer is 1024 bytes whatever its length field says.
        CSendCmdReceiveData record;
        ASSERT_EQ(packer.CommandPack(0x8000, 0, &id, 1, 0, 0, nullptr, 0, nullptr, 0, &record), 1);
        std::vector<uint8_t> answer(1024, 0x33);
        answer[0] = 0xAA;
        answer[2] = 0x00;
        answer[3] = 0x10;
        std::thread device([&] {
            ScriptedPeer::waitFor([&] { return peer.received(0).size() >= 262; });
            peer.send(0, std::vector<uint8_t>(answer.begin(), answer.begin() + 500));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            peer.send(0, std::vector<uint8_t>(answer.begin() + 500, answer.end()));
        });
        EXPECT_FALSE(link.WriteRead(&record)) << "complete on the caller's thread";
        device.join();
        EXPECT_EQ(record.GetRetHRESULT(), 0u);
        EXPECT_EQ(answerBytes(record), answer);
    }
    {
        // 0x807B: an acknowledgement led by 0xEF is discarded, the data frame is kept.
        CSendCmdReceiveData record;
        const uint8_t payload[] = {1, 2};
        ASSERT_EQ(packer.CommandPack(0x807B, 0, &id, 1, 0, 0, nullptr, 0, payload, 2, &record), 1);
        const std::vector<uint8_t> ack = {0xEF, 0, 0, 6, 0, 0};
        std::vector<uint8_t> data = {0xEE, 0, 0x00, 0x0A, 0x38, 0, 0, 0, 0, 9};
        const size_t before = peer.received(0).size();
        std::thread device([&] {
            ScriptedPeer::waitFor([&] { return peer.received(0).size() >= before + 10; });
            auto both = ack;
            both.insert(both.end(), data.begin(), data.end());
            peer.send(0, both);
        });
        link.WriteRead(&record);
        device.join();
        EXPECT_EQ(record.GetRetHRESULT(), 0u);
        EXPECT_EQ(answerBytes(record), data);
    }
    {
        CSendCmdReceiveData record;
        const uint8_t two[] = {0x61, 0x62};
        ASSERT_EQ(packer.CommandPack(0x8098, 0, &id, 1, 0, 0, nullptr, 0, two, 2, &record), 1);
        link.WriteRead(&record);
        EXPECT_EQ(record.GetRetHRESULT(), 0u) << "no answer wanted: done once sent";
    }
}

TEST(TcpLinkZMode, CountedAnswerFinishesOnTheLastFrame) {
    CDeviceManager::getInstance()->ResetProgress();
    ScriptedPeer peer;
    CDeviceChainIOTCP link(3, ScriptedPeer::address(), peer.port);
    CCmdAnalysisProtocolZ packer(SCreateSetInfo{PRC_CLASS_Z, 0, 0, CNNT_TCP, ""});
    const uint32_t id = 1;
    const uint8_t payload[] = {1, 2, 3, 4};
    CSendCmdReceiveData record;
    ASSERT_EQ(packer.CommandPack(0x807E, 0, &id, 1, 0, 0, nullptr, 4, payload, 4, &record), 1);
    record.SetTimeOut(5000);
    exchange(link, record, [&] {
        ScriptedPeer::waitFor([&] { return peer.received(0).size() >= 24; });
        for (uint8_t i = 0; i < 4; ++i) {
            std::vector<uint8_t> f(19 + 1024, i);
            f[0] = 0xEE;
            bytes::putLE16(f.data() + 2, static_cast<uint16_t>(f.size()));
            peer.send(0, f);
        }
    });
    EXPECT_EQ(record.GetRetHRESULT(), 0u);
    ASSERT_EQ(record.GetReceiveFrameCount(), 4);
    EXPECT_EQ(record.GetReceiveDataLen(3), 1024u);
    EXPECT_EQ(record.GetReceiveData(3)[0], 3);
    EXPECT_FLOAT_EQ(CDeviceManager::getInstance()->GetCurrentProgressValue(THREAD_FUNC_CALIBRATION_READ_BACK),
                    1.0f);
    CDeviceManager::getInstance()->ResetProgress();
}

TEST(UdpLink, FrameSpreadOverTwoDatagramsIsAnalysedOnce) {
    int device = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(device, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(device, reinterpret_cast<sockaddr*>(&a), &len);
    CDeviceChainIOUDP link(ScriptedPeer::address(), ntohs(a.sin_port));
    CSendCmdReceiveData record;
    const uint8_t request[] = {0x01, 0x00, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    record.SetSendData(request, sizeof(request));
    record.SetHasRetData(true);
    record.SetPrcClass(PRC_CLASS_V);
    record.SetOpType(0x2000);
    record.SetTimeOut(3000);
    exchange(link, record, [&] {
        uint8_t buf[64];
        sockaddr_in from{};
        socklen_t fl = sizeof(from);
        ::recvfrom(device, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fl);
        std::vector<uint8_t> frame(3000, 0x5A);
        bytes::putLE16(frame.data(), 0x00F1);
        bytes::putLE16(frame.data() + 3, 3000);
        ::sendto(device, frame.data(), 1500, 0, reinterpret_cast<sockaddr*>(&from), sizeof(from));
        ::sendto(device, frame.data() + 1500, 1500, 0, reinterpret_cast<sockaddr*>(&from), sizeof(from));
    });
    EXPECT_EQ(record.GetRetHRESULT(), 0u);
    ASSERT_EQ(record.GetReceiveFrameCount(), 1);
    EXPECT_EQ(record.GetReceiveDataLen(0), 2992u);
    ::close(device);
}

TEST(LinkBase, OrderingAndInertCaptureLink) {
    struct At : CDeviceChainIO {
        explicit At(unsigned int a) : address(a) {}
        unsigned int GetIPAddr() override { return address; }
        unsigned int address;
    };
    At a(CSocketPlatform::Inet_aton("10.0.1.1"));
    At b(CSocketPlatform::Inet_aton("10.0.0.2"));
    EXPECT_TRUE(CDeviceChainIO::CompareLess(&a, &b)) << "the last octet weighs most";
    EXPECT_FALSE(CDeviceChainIO::CompareLess(&a, &a));
    EXPECT_FALSE(CDeviceChainIO::CompareLess(nullptr, &a));
    CSendCmdReceiveData r;
    ActiveUpdateFunction f;
    EXPECT_EQ(a.EnableDataActiveUpdate(r, f), 0xE0830002u);

    CDeviceChainIOPcap pcap;
    EXPECT_FALSE(pcap.IsOpen());
    EXPECT_FALSE(pcap.WriteRead(&r));
    EXPECT_EQ(pcap.GetDeviceClass(), 16u);
    EXPECT_FALSE(pcap.AnalysisReadDataNetCard(&r));
    const uint8_t packet[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x08, 0x55};
    pcap.SetCaptured(packet, sizeof(packet));
    r.SetOpType(0x2000);
    r.AddCheckData({12, 0x08});
    EXPECT_TRUE(pcap.AnalysisReadDataNetCard(&r));
    EXPECT_EQ(r.GetRetHRESULT(), 0u);
    EXPECT_EQ(r.GetAllReceiveDataLen(), sizeof(packet));
}
