#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/loop/CHostFrameCutter.h"
#include "core/loop/CLibevent.h"
#include "core/output/CBaseOutputThread.h"
#include "core/parser/CHtaParser.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "platform/ByteOrder.h"
#include "platform/DeviceRoot.h"
#include "runtime/common/CSingleton.h"

// (a) How fast the host link turns a received byte stream into handled commands: cutting by the
// length field and the host parser (reassembly, handler by class name, header checks), against a
// plain copy of the same bytes. (b) The round trip of a query (000100) from a loopback client
// through the whole service path, against a bare TCP echo on the same machine.

namespace {

constexpr size_t kStreamBytes = 8u * 1024 * 1024;
constexpr size_t kReadSize = 16384;

// Handlers that take the frame and do nothing, so the path up to localProcess is what is timed.
class CHostToArmFrame7c0100 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
};
class CHostToArmFrame7c0200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
};
REGISTER_CLASS_BY_NAME(CHostToArmFrame7c0100);
REGISTER_CLASS_BY_NAME(CHostToArmFrame7c0200);

std::vector<uint8_t> hostFrame(uint16_t command, size_t payload, uint8_t flags = 0) {
    std::vector<uint8_t> f(16 + payload, 0x5A);
    bytes::putLE16(f.data(), command);
    f[2] = 0;
    bytes::putLE16(f.data() + 3, static_cast<uint16_t>(f.size()));
    bytes::putLE16(f.data() + 5, 0);
    bytes::putLE16(f.data() + 7, 0xFFFF);
    f[9] = flags;
    f[10] = 0;
    f[11] = 0x80;
    return f;
}

std::vector<uint8_t> splitCommand(uint16_t command, size_t payload, size_t chunk) {
    const size_t count = (payload + chunk - 1) / chunk;
    const size_t total = payload + count * (16 + 32);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) {
        const size_t n = std::min(chunk, payload - i * chunk);
        auto p = hostFrame(command, 32 + n, 0x80);
        std::memset(p.data() + 16, 0, 32);
        bytes::putLE16(p.data() + 16, 32);
        bytes::putLE32(p.data() + 20, static_cast<uint32_t>(total));
        bytes::putLE16(p.data() + 24, static_cast<uint16_t>(count));
        bytes::putLE16(p.data() + 26, static_cast<uint16_t>(i));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Small commands, medium ones, full packets, heartbeats and multi-packet commands.
const std::vector<uint8_t>& mixedStream() {
    static const std::vector<uint8_t> stream = [] {
        std::vector<uint8_t> s;
        const std::vector<uint8_t> heartBeat = {0x99, 0x99, 0x00, 0x08, 0, 0, 0, 0};
        const auto small = hostFrame(0x7c01, 8);
        const auto medium = hostFrame(0x7c01, 240);
        const auto large = hostFrame(0x7c02, 1488);
        const auto split = splitCommand(0x7c02, 6000, 1488);
        size_t i = 0;
        while (s.size() < kStreamBytes) {
            const std::vector<uint8_t>* pick[] = {&small, &medium, &large, &heartBeat, &small, &split};
            const auto& piece = *pick[i++ % 6];
            s.insert(s.end(), piece.begin(), piece.end());
        }
        return s;
    }();
    return stream;
}

struct SRatio {
    double value = 0;
};
SRatio g_copyNsPerByte;
SRatio g_cutNsPerByte;
SRatio g_cutOnlyNsPerByte;
SRatio g_queryNs;
SRatio g_echoNs;
SRatio g_pacingNs;

template <class OnFrame>
void cutStream(const std::vector<uint8_t>& stream, std::vector<uint8_t>& buffer, OnFrame&& onFrame) {
    CHostFrameCutter cutter;
    size_t writePos = 0;
    for (size_t pos = 0; pos < stream.size();) {
        const size_t n = std::min({kReadSize, stream.size() - pos, buffer.size() - 1 - writePos});
        std::memcpy(buffer.data() + writePos, stream.data() + pos, n);
        pos += n;
        writePos += n;
        const size_t used = cutter.cut(buffer.data(), writePos, onFrame);
        std::memmove(buffer.data(), buffer.data() + used, writePos - used);
        writePos -= used;
    }
}

void BM_CopyStream(benchmark::State& state) {
    const auto& stream = mixedStream();
    std::vector<uint8_t> buffer(65536);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (size_t pos = 0; pos < stream.size(); pos += kReadSize) {
            const size_t n = std::min(kReadSize, stream.size() - pos);
            std::memcpy(buffer.data(), stream.data() + pos, n);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    g_copyNsPerByte.value = ns / static_cast<double>(state.iterations() * stream.size());
}
BENCHMARK(BM_CopyStream)->Unit(benchmark::kMillisecond);

void BM_CutStream(benchmark::State& state) {
    const auto& stream = mixedStream();
    std::vector<uint8_t> buffer(65536);
    size_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cutStream(stream, buffer, [&](CHostFrameCutter::EPiece, const uint8_t* p, size_t) {
            benchmark::DoNotOptimize(p);
            ++frames;
        });
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_cutOnlyNsPerByte.value = ns / static_cast<double>(state.iterations() * stream.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CutStream)->Unit(benchmark::kMillisecond);

// Cutting, a wrapper per frame as the read callback builds it, and the host parser.
void BM_CutAndParseStream(benchmark::State& state) {
    const auto& stream = mixedStream();
    std::vector<uint8_t> buffer(65536);
    CHtaParser* parser = CHtaParser::getInstance();
    size_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cutStream(stream, buffer, [&](CHostFrameCutter::EPiece kind, const uint8_t* p, size_t len) {
            if (kind != CHostFrameCutter::EPiece::Frame) {
                return;
            }
            auto frame = std::make_shared<SFrameWrapper>();
            frame->channelType = FrameChannelType_HTA_LAN;
            frame->assign(p, len);
            parser->setInputFrame(frame);
            ++frames;
        });
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    g_cutNsPerByte.value = ns / static_cast<double>(state.iterations() * stream.size());
}
BENCHMARK(BM_CutAndParseStream)->Unit(benchmark::kMillisecond);

int connectLoopback(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    for (int i = 0; i < 500 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

bool readExactly(int fd, uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0) {
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

// A query for a code without a class: the service answers with the 8-byte single answer.
std::vector<uint8_t> queryFrame() {
    auto f = hostFrame(0x0001, 18);
    std::memset(f.data() + 16, 0, 18);
    bytes::putLE16(f.data() + 16 + 6, 0x7777);
    return f;
}

void BM_QueryRoundTrip(benchmark::State& state) {
    CLibevent& loop = CSingleton<CLibevent>::getInstance();
    int fd = connectLoopback(loop.getTcpPort());
    const auto query = queryFrame();
    uint8_t answer[8];
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ::send(fd, query.data(), query.size(), MSG_NOSIGNAL);
        if (!readExactly(fd, answer, sizeof(answer))) {
            state.SkipWithError("no answer from the service");
            break;
        }
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_queryNs.value = ns / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    ::close(fd);
}
BENCHMARK(BM_QueryRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EchoRoundTrip(benchmark::State& state) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(listener, 1);
    socklen_t len = sizeof(a);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread echo([listener] {
        int c = ::accept(listener, nullptr, nullptr);
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        uint8_t buf[4096];
        ssize_t r;
        while ((r = ::recv(c, buf, sizeof(buf), 0)) > 0) {
            ::send(c, buf, static_cast<size_t>(r), MSG_NOSIGNAL);
        }
        ::close(c);
    });
    int fd = connectLoopback(ntohs(a.sin_port));
    const auto query = queryFrame();
    std::vector<uint8_t> back(query.size());
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ::send(fd, query.data(), query.size(), MSG_NOSIGNAL);
        readExactly(fd, back.data(), back.size());
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_echoNs.value = ns / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    ::close(fd);
    echo.join();
    ::close(listener);
}
BENCHMARK(BM_EchoRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the host output thread's fixed pauses after one answer (a member gap, then the pass pause)
// really take on this machine: a request that arrives meanwhile waits for them.
void BM_OutputPacing(benchmark::State& state) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::this_thread::sleep_for(COutputBaseFrame::kMemberGap);
        std::this_thread::sleep_for(std::chrono::microseconds(CBaseOutputThread::kBasePassPauseUs));
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_pacingNs.value = ns / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_OutputPacing)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::warn);
    // The service runs on its own device root and ephemeral ports.
    std::string root = (std::filesystem::temp_directory_path() / "trellan-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    std::filesystem::create_directories(root + "/tmp");
    platform::setDeviceRoot(root);
    ::setenv("DEVICE_EMULATED", "1", 1);
    CLibevent& loop = CSingleton<CLibevent>::getInstance();
    std::thread service([&loop] { loop.run(0, 0); });
    while (!loop.isRunning() || loop.getTcpPort() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_copyNsPerByte.value > 0 && g_cutNsPerByte.value > 0 && g_cutOnlyNsPerByte.value > 0) {
        std::printf(
            "copying the stream: %.2f GB/s; cutting it: %.2f GB/s (%.2fx the copy time); cutting and "
            "parsing: %.2f GB/s (%.1fx the copy time)\n",
            1.0 / g_copyNsPerByte.value, 1.0 / g_cutOnlyNsPerByte.value,
            g_cutOnlyNsPerByte.value / g_copyNsPerByte.value, 1.0 / g_cutNsPerByte.value,
            g_cutNsPerByte.value / g_copyNsPerByte.value);
    }
    if (g_queryNs.value > 0 && g_echoNs.value > 0) {
        const double beyondPacing = std::max(0.0, g_queryNs.value - g_pacingNs.value);
        std::printf(
            "000100 round trip %.1f us, TCP echo round trip %.1f us: ratio %.2f; the host output "
            "thread's pauses (%.0f us nominal) take %.1f us here, leaving %.1f us: ratio %.2f\n",
            g_queryNs.value / 1000.0, g_echoNs.value / 1000.0, g_queryNs.value / g_echoNs.value,
            static_cast<double>(COutputBaseFrame::kMemberGap.count() + CBaseOutputThread::kBasePassPauseUs),
            g_pacingNs.value / 1000.0, beyondPacing / 1000.0, beyondPacing / g_echoNs.value);
    }
    loop.stop();
    service.join();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
