#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "qrdtransport/LogLines.h"
#include "OutsideReader.h"
#include "platform/Clock.h"
#include "platform/ColorTemperature.h"
#include "platform/CommonHeader.h"
#include "platform/JsonRewrite.h"
#include "platform/LogCrossPlatform.h"
#include "platform/SocketPlatform.h"
#include "platform/TimerPlatform.h"
#include "platform/USBPlatform.h"
#include "platform/Usb.h"

namespace {

struct ManualClockScope {
    ManualClockScope() { platform::setClock(&clock); }
    ~ManualClockScope() { platform::setClock(nullptr); }
    platform::ManualClock clock;
};

}  // namespace

TEST(LibraryExports, OnlyTheExportedCallsAreVisible) {
    OutsideReader reader;
    const auto r = reader.run({"nm", "-D", "--defined-only", QRDDEVICE_SO});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    std::string line;
    int exported = 0;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        EXPECT_TRUE(name.rfind("qrd", 0) == 0 || name.rfind("QRD", 0) == 0) << name;
        ++exported;
    }
    EXPECT_GE(exported, 3);
}

TEST(Logging, LinesCarryThePrefixAndLevelSelectsNothing) {
    LogLines log;
    qrdlog(3, "value %d", 5);
    qrdlogif(0, false, "hidden %d", 1);
    qrdlogif(0, true, "shown %s", "x");
    const std::string outside = "100%s%n";
    qrdlog(0, "%s", outside.c_str());
    EXPECT_EQ(log.all(),
              (std::vector<std::string>{"qrddevice: value 5", "qrddevice: shown x", "qrddevice: 100%s%n"}));

    std::vector<std::pair<std::string, int>> seen;
    CLogWritter::getInstance()->observer = [&](const std::string& t, CLogWritter::enLogLevel l) {
        seen.emplace_back(t, l);
    };
    qrdwritelog(7, "a%d", 1);
    qrdwritelog(3, "b");
    CLogWritter::getInstance()->observer = nullptr;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, int>{"qrddevice: a1", 0}));
    EXPECT_EQ(seen[1].second, 3);
    EXPECT_EQ(CLogWritter::LogLevelToString(2), "FATAL");
    EXPECT_EQ(CLogWritter::LogLevelToString(3), "ERROR");
    EXPECT_EQ(CLogWritter::LogLevelToString(9), "UNKNOWN");
}

TEST(Logging, FileLoggerWrapsAtItsLimit) {
    OutsideReader reader;
    auto* writer = CLogWritter::getInstance();
    const std::string path = reader.file("log.txt", std::vector<uint8_t>(100, 'x'));
    writer->stream().open(path, std::ios::in | std::ios::out | std::ios::binary);
    writer->setWrittenBytes(CLogWritter::kMaxFileBytes - 1);
    writer->CheckFileSize();
    EXPECT_EQ(writer->writtenBytes(), CLogWritter::kMaxFileBytes - 1);
    writer->setWrittenBytes(CLogWritter::kMaxFileBytes);
    writer->CheckFileSize();
    EXPECT_EQ(writer->writtenBytes(), 53u);
    writer->stream().close();
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "--- LOG FILE REACHED SIZE LIMIT, WRAPPING AROUND ---");
}

TEST(BitHelpers, FieldsAreWrittenAndReadInPlace) {
    struct Case {
        uint8_t target, shift, count, value, expected;
    } cases[] = {
        {0xFF, 2, 3, 0, 0xE3}, {0x00, 2, 3, 0xFF, 0x1C}, {0x5A, 0, 8, 0xC3, 0xC3}, {0x00, 7, 1, 1, 0x80}};
    for (const auto& c : cases) {
        unsigned char t = c.target;
        _SetBitsInByte(t, c.shift, c.count, c.value);
        EXPECT_EQ(t, c.expected) << int(c.shift) << "/" << int(c.count);
    }
    EXPECT_EQ(_GetBitsInByte(0xB4, 4, 4), 0x0B);
    EXPECT_EQ(_GetBitsInByte(0xB4, 4, 0), 0);
    EXPECT_EQ(g_FlashBlockInfos[6].blockSize, 4096u);
    EXPECT_EQ(g_FlashBlockInfos[6].blockCode * 256 + g_FlashBlockInfos[6].extra, 0x07F0);
    uint32_t total = 0;
    for (const auto& b : g_FlashBlockInfos) {
        total += b.blockSize;
    }
    EXPECT_EQ(total, 823296u);
}

TEST(Buffers, FixedAndGrowingBlocks) {
    CBuffer empty(0);
    EXPECT_EQ(empty.GetBuffer(), nullptr);
    CBuffer b(4);
    std::memcpy(b.GetBuffer(), "abcd", 4);
    b.SetBufSize(4);
    EXPECT_EQ(std::memcmp(b.GetBuffer(), "abcd", 4), 0);
    CBuffer copy(b);
    EXPECT_EQ(std::memcmp(copy.GetBuffer(), "abcd", 4), 0);

    LogLines log;
    CDataBufferByte grow;
    std::vector<unsigned char> data(1100, 7);
    grow.Append(data.data(), 100);
    EXPECT_EQ(grow.GetCapacity(), 1024u);
    grow.Append(data.data(), 1000);
    EXPECT_EQ(grow.GetCapacity(), 2048u);
    EXPECT_EQ(grow.GetLength(), 1100u);
    CDataBufferByte exact;
    exact.Append(data.data(), 1024);
    EXPECT_EQ(exact.GetCapacity(), 1024u);
    exact.Clear();
    exact.Append(data.data(), 1);
    EXPECT_EQ(exact.GetLength(), 0u);
    EXPECT_EQ(log.all(), std::vector<std::string>{"qrddevice: [CDataBufferByte::Append] param error."});
}

TEST(ColorTemperature, GainsFollowTheTable) {
    float r, g, b;
    GetColorTemp(6500, r, g, b);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 1.0f);
    EXPECT_EQ(b, 1.0f);
    struct {
        int k;
        float r, g, b;
    } records[] = {{2000, 1.0f, 0.4639f, 0.0226f},
                   {3000, 1.0f, 0.6543f, 0.2008f},
                   {6500, 0.9974f, 1.0f, 0.9979f},
                   {7500, 0.8482f, 0.8838f, 1.0f},
                   {10000, 0.6590f, 0.7241f, 1.0f}};
    for (const auto& rec : records) {
        int i = 0;
        while (GetColorTempValue(i) != rec.k) {
            ++i;
        }
        EXPECT_NEAR(g_colorTempRGB[i].red, rec.r, 5e-5) << rec.k;
        EXPECT_NEAR(g_colorTempRGB[i].green, rec.g, 5e-5) << rec.k;
        EXPECT_NEAR(g_colorTempRGB[i].blue, rec.b, 5e-5) << rec.k;
    }
    GetColorTemp(6499, r, g, b);
    EXPECT_NEAR(r, 0.9974f, 1e-3) << "toward the computed record, not 1, 1, 1";
    GetColorTemp(2137, r, g, b);
    EXPECT_NEAR(g, g_colorTempRGB[0].green + (g_colorTempRGB[1].green - g_colorTempRGB[0].green) * 137 / 275,
                1e-5);
    GetColorTemp(1500, r, g, b);
    EXPECT_EQ(g, g_colorTempRGB[0].green);
    GetColorTemp(12000, r, g, b);
    EXPECT_EQ(g, g_colorTempRGB[14].green);
    EXPECT_EQ(GetColorTempValue(15), 0);
    EXPECT_EQ(GetColorTempValue(3), 2700);
}

TEST(Gamma, TablesAndInverseIndexes) {
    auto gamma = std::make_unique<CGamma>();
    gamma->InitWithGamma(2.2f);
    EXPECT_EQ(gamma->GammaTransform(255), 1.0f);
    EXPECT_EQ(gamma->GammaTransform(0), 0.0f);
    EXPECT_EQ(gamma->InverseEntry(65536), 255);
    EXPECT_EQ(gamma->InverseEntry(0), 0);
    std::vector<float> table(256, 0.5f);
    std::vector<int> inverse(65537);
    for (int i = 0; i < 65537; ++i) {
        inverse[i] = i & 0xFF;
    }
    inverse[65536] = 0x77;
    EXPECT_EQ(gamma->SetGammaTable(nullptr, inverse.data()), CGamma::kFailed);
    ASSERT_EQ(gamma->SetGammaTable(table.data(), inverse.data()), 0u);
    EXPECT_EQ(gamma->Get8BitInvertGamma(0.5f), 32768 & 0xFF);
    EXPECT_EQ(gamma->Get8BitInvertGamma(1.5f), 0x77);
    EXPECT_EQ(gamma->Get8BitInvertGamma(-0.25f), 0x77);
}

TEST(JsonRewrite, NestedObjectsBecomeStringsAndBack) {
    std::string flat = R"({"a":1,"b":"x"})";
    Json::ToCJson2(flat);
    EXPECT_EQ(flat, R"({"a":1,"b":"x"})");
    std::string nested = R"({"a":{"b":{"c":1}}})";
    Json::ToCJson2(nested);
    EXPECT_EQ(nested, R"({"a":"{\"b\":{\"c\":1}}"})");

    std::string bare = R"({time:\"12:30:45\",v:3})";
    Json::ToCJson(bare);
    EXPECT_EQ(bare, R"({"time":"12:30:45","v":3})");
    std::string inner = R"({a:"{b:1}"})";
    Json::ToCJson(inner);
    EXPECT_EQ(inner, R"({"a":{"b":1}})");
}

TEST(Timers, MonotonicTicksAndMicroseconds) {
    ManualClockScope manual;
    const uint64_t t0 = GetTickCount64Ex();
    manual.clock.advance(std::chrono::milliseconds(250));
    EXPECT_EQ(GetTickCount64Ex() - t0, 250u);
    MicrosecondTimer timer;
    timer.start();
    manual.clock.advance(std::chrono::microseconds(1500000));
    EXPECT_EQ(timer.GetCurTime(), 1500000u);
    manual.clock.advance(std::chrono::microseconds(10));
    EXPECT_EQ(timer.GetCurTime(), 1500010u) << "counts on from the same start";
    EXPECT_EQ(timer.getTime(), 1500010u);
    EXPECT_FALSE(timer.isRunning());
}

TEST(ThreadBase, EndStopsTheWorker) {
    struct Worker : CUserThreadPlatform {
        void Run() override {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [this] { return m_stopRequest.load(); });
            ran = true;
        }
        bool ran = false;
    };
    Worker idle;
    idle.End();  // never begun: returns at once
    Worker w;
    ASSERT_TRUE(w.Begin());
    w.End();
    EXPECT_TRUE(w.ran);
    EXPECT_EQ(GetAppPath().substr(GetAppPath().size() - 12), "/vendor/etc/");
}

TEST(ClientSocket, ConnectsOnlyWhenTheConnectionSucceeded) {
    CSocketPlatform s;
    EXPECT_FALSE(s.CreateTCPClient(0, 0));
    EXPECT_EQ(s.Send("x", 1), -1);
    EXPECT_EQ(s.Recv(nullptr, 0), -1);
    EXPECT_FALSE(s.SetBroadcast(true));
    EXPECT_EQ(CSocketPlatform::Htons(0x238B), 0x8B23);
    EXPECT_EQ(CSocketPlatform::Inet_aton("255.255.255.255"), 0xFFFFFFFFul);
    EXPECT_EQ(CSocketPlatform::Inet_aton("not an address"), 0xFFFFFFFFul);

    // A refused connection reports writable with an error: never counted as connected.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(probe);
    s.SetSelectTimeout(500);
    EXPECT_FALSE(s.CreateTCPClient(CSocketPlatform::Inet_aton("127.0.0.1"), a.sin_port));
    EXPECT_FALSE(s.GetbConnected());

    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(server, 1);
    ASSERT_TRUE(s.CreateTCPClient(CSocketPlatform::Inet_aton("127.0.0.1"), a.sin_port));
    EXPECT_TRUE(s.GetbBlock());
    int nodelay = 0;
    len = sizeof(nodelay);
    ::getsockopt(s.GetSocket(), IPPROTO_TCP, TCP_NODELAY, &nodelay, &len);
    EXPECT_EQ(nodelay, 1);
    int peer = ::accept(server, nullptr, nullptr);
    ::send(peer, "abcd", 4, 0);
    ASSERT_TRUE(s.SetRecvTimeout(20));
    char buf[8] = {0};
    EXPECT_EQ(s.Recv(buf, 8), 4) << "a receive time-out returns the bytes so far";
    timeval tv{};
    len = sizeof(tv);
    s.SetRecvTimeout(1500);
    ::getsockopt(s.GetSocket(), SOL_SOCKET, SO_RCVTIMEO, &tv, &len);
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_EQ(tv.tv_usec, 500000);
    s.Close();
    EXPECT_FALSE(s.ReConnect());
    ::close(peer);
    ::close(server);

    CSocketPlatform udp;
    ASSERT_TRUE(
        udp.CreateUDPClient(CSocketPlatform::Inet_aton("127.0.0.1"), CSocketPlatform::Htons(9), 0, 0));
    udp.SetBlock(false);
    EXPECT_EQ(udp.RecvFrom(buf, 8), -1);
}

TEST(UsbLink, EmulatedBulkEndpoints) {
    platform::EmulatedUsbBackend backend;
    platform::setUsbBackend(&backend);
    {
        CUSBPlatform usb;
        EXPECT_FALSE(usb.open(CUSBPlatform::kVendorId, CUSBPlatform::kSenderProductId));
        unsigned char data[4] = {1, 2, 3, 4};
        EXPECT_EQ(usb.send(data, 4, 100), -1);
        EXPECT_FALSE(CUSBPlatform::IsProcessorUSBConnected());

        auto sender = backend.plug(CUSBPlatform::kVendorId, CUSBPlatform::kSenderProductId);
        EXPECT_TRUE(CUSBPlatform::IsSenderUSBConnected());
        EXPECT_FALSE(CUSBPlatform::IsProcessorUSBConnected());
        auto processor = backend.plug(CUSBPlatform::kVendorId, CUSBPlatform::kProcessorProductId, true);
        EXPECT_TRUE(CUSBPlatform::IsProcessorUSBConnected());
        ASSERT_TRUE(usb.open(CUSBPlatform::kVendorId, CUSBPlatform::kProcessorProductId))
            << "the kernel driver is detached first";
        EXPECT_TRUE(usb.GetbOpen());
        EXPECT_EQ(usb.send(data, 4, 100), 4);
        EXPECT_EQ(processor->written.size(), 1u);
        unsigned char in[64];
        EXPECT_EQ(usb.recv(in, 64, 100), -1) << "time-out without data";
        processor->answers.push_back({9, 8, 7});
        EXPECT_EQ(usb.recv(in, 64, 100), 3);
        EXPECT_EQ(in[0], 9);
        EXPECT_TRUE(usb.CancelWriteRead());
    }
    EXPECT_EQ(backend.openHandles(), 0);
    platform::setUsbBackend(nullptr);

    CCOMPlatform com;
    EXPECT_FALSE(com.open());
    EXPECT_FALSE(com.isOpen());
    unsigned char b = 0;
    EXPECT_EQ(com.send(&b, 1, 10), -1);
}
