// The real service driven as a hostile peer, a careless client and a busy site would drive it:
// malformed multi-packet commands on every host channel, a relay client from the wrong address,
// hundreds of pipelined queries while others connect and reset, clients that fall silent, bursts of
// short connections with wrong length fields. After each the service still answers, and it stops
// the same orderly way on SIGINT and SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "HostFrameBuilder.h"
#include "LoopSupport.h"
#include "core/loop/CLibevent.h"
#include "support/RunningService.h"
#include "support/SeededRoot.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

const Bytes kBeat = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};
const Bytes kBeatAnswer = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};
constexpr size_t kAnswer0060Size = 308;
constexpr uint16_t kSingleAnswer = 0x00F1;

void sendAll(int fd, const Bytes& b) {
    size_t at = 0;
    while (at < b.size()) {
        ssize_t n = ::send(fd, b.data() + at, b.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        at += static_cast<size_t>(n);
    }
}

// Closes with a reset instead of a orderly close, as a crashing host does.
void resetClose(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    ::close(fd);
}

// One host frame cut by its length field.
Bytes readFrame(int fd, int timeoutMs = 20000) {
    Bytes head = looptest::readSome(fd, 5, timeoutMs);
    if (head.size() < 5) {
        return head;
    }
    size_t len = bytes::getLE16(head.data() + 3);
    if (len < 5) {
        return head;
    }
    Bytes rest = looptest::readSome(fd, len - 5, timeoutMs);
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
}

bool isAnswerTo0060(const Bytes& f) {
    return f.size() == kAnswer0060Size && bytes::getLE16(f.data()) == kSingleAnswer &&
           bytes::getLE16(f.data() + 8 + 4) == 0x0060;
}

// Three packets of one command whose last packet announces a longer split header than the others:
// sized from the last packet, the earlier ones would be copied past the end of the buffer.
std::vector<Bytes> disagreeingPackets() {
    return withLongerLastSplitHeader(makePackets(Split{}, payloadOf(300), 100), 200);
}

// Whether the peer has closed the connection (EOF or reset) within the time.
bool closedWithin(int fd, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0) {
            return false;
        }
        uint8_t buf[256];
        if (::read(fd, buf, sizeof(buf)) <= 0) {
            return true;
        }
    }
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A clean client is served: heartbeat and 0060 answered.
void expectServed(uint16_t port) {
    looptest::TcpClient clean;
    ASSERT_TRUE(clean.connectTo(port, 20000));
    clean.send(kBeat);
    EXPECT_EQ(clean.read(8, 20000), kBeatAnswer);
    clean.send(queryFrame(0x0060).bytes());
    EXPECT_TRUE(isAnswerTo0060(clean.readFrame(20000)));
}

}  // namespace

TEST(ServiceUnderAbuse, DisagreeingMultiPacketCommandsOnEveryHostChannelLeaveItAnswering) {
    RunningService service;
    ASSERT_TRUE(service.started);
    const auto packets = disagreeingPackets();

    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(service.tcpPort, 20000));
    for (int round = 0; round < 3; ++round) {
        for (const auto& p : packets) {
            tcp.send(p);
        }
    }
    tcp.send(queryFrame(0x0060).bytes());
    EXPECT_TRUE(isAnswerTo0060(tcp.readFrame(20000))) << "TCP";

    looptest::UdpClient udp;
    for (int round = 0; round < 3; ++round) {
        for (const auto& p : packets) {
            udp.sendTo(service.udpPort, p);
        }
    }
    Bytes udpAnswer;
    looptest::waitFor(
        [&] {
            udp.sendTo(service.udpPort, queryFrame(0x0060).bytes());
            udpAnswer = udp.receive(500);
            return !udpAnswer.empty();
        },
        20000);
    EXPECT_TRUE(isAnswerTo0060(udpAnswer)) << "UDP";

    const std::string cable = service.root("/emulated/serial/ttyS4");
    ASSERT_TRUE(looptest::waitFor([&] { return fs::exists(cable); }, 20000));
    int serial = ::open(cable.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(serial, 0);
    for (int round = 0; round < 3; ++round) {
        for (const auto& p : packets) {
            ASSERT_EQ(::write(serial, p.data(), p.size()), static_cast<ssize_t>(p.size()));
        }
    }
    const Bytes query = queryFrame(0x0060).bytes();
    ASSERT_EQ(::write(serial, query.data(), query.size()), static_cast<ssize_t>(query.size()));
    EXPECT_TRUE(isAnswerTo0060(readFrame(serial))) << "serial";
    ::close(serial);

    tcp.send(queryFrame(0x0060).bytes());
    EXPECT_TRUE(isAnswerTo0060(tcp.readFrame(20000))) << "still answering after all three";
    EXPECT_EQ(service.stop(), 0);
}

TEST(ServiceUnderAbuse, OnlyTheConfiguredPartnerReceivesTheMirrorOfOtherHostsBytes) {
    RunningService service([](TempDeviceRoot& root) {
        root.writeFile("/data/local/videoProcessor/builtInKeys.json",
                       R"({"hotStandbyPartnerAddress":"127.0.0.2"})");
    });
    ASSERT_TRUE(service.started);
    ASSERT_TRUE(looptest::waitFor([&] { return servicetest::tcpPortOpen(service.tcpPort); }, 20000));
    HostFrame declare;
    declare.command = 0x0082;
    declare.payload = {13, 0, 0, 0, 0};
    auto declareRelay = [&](const char* ip) {
        int fd = looptest::tcpFrom(ip, service.tcpPort);
        if (fd < 0) {
            return fd;
        }
        Bytes both = declare.bytes();
        Bytes q = queryFrame(0x0060).bytes();
        both.insert(both.end(), q.begin(), q.end());
        sendAll(fd, both);
        // Handled in order: once the query is answered, the declaration is recorded.
        EXPECT_TRUE(isAnswerTo0060(readFrame(fd))) << ip;
        return fd;
    };
    int impostor = declareRelay("127.0.0.4");
    int partner = declareRelay("127.0.0.2");
    ASSERT_GE(impostor, 0);
    ASSERT_GE(partner, 0);

    looptest::TcpClient host;
    ASSERT_TRUE(host.connectTo(service.tcpPort, 20000));
    Bytes mirrored;
    // The first chunk after the partner declared itself finds it; the ones after are mirrored.
    for (int i = 0; i < 50 && mirrored.size() < kBeat.size(); ++i) {
        host.send(kBeat);
        ASSERT_EQ(host.read(8, 20000), kBeatAnswer);
        Bytes more = looptest::readSome(partner, kBeat.size() - mirrored.size(), 200);
        mirrored.insert(mirrored.end(), more.begin(), more.end());
    }
    EXPECT_EQ(mirrored, kBeat) << "the configured partner receives the host's bytes";
    EXPECT_TRUE(looptest::readSome(impostor, 1, 500).empty())
        << "a relay client from elsewhere receives nothing";
    ::close(impostor);
    ::close(partner);
    EXPECT_EQ(service.stop(), 0);
}

TEST(ServiceUnderAbuse, SilentClientsAreDisabledAndReleased) {
    RunningService service;
    ASSERT_TRUE(service.started);
    ASSERT_TRUE(looptest::waitFor([&] { return servicetest::tcpPortOpen(service.tcpPort); }, 20000));
    constexpr int kClients = 10;
    std::vector<int> fds;
    std::vector<std::chrono::steady_clock::time_point> lastByte;
    for (int i = 0; i < kClients; ++i) {
        int fd = looptest::tcpFrom(nullptr, service.tcpPort);
        ASSERT_GE(fd, 0);
        sendAll(fd, kBeat);
        lastByte.push_back(std::chrono::steady_clock::now());
        ASSERT_EQ(looptest::readSome(fd, 8, 20000), kBeatAnswer);
        fds.push_back(fd);
    }
    for (int i = 0; i < kClients; ++i) {
        // Generous for a loaded machine; a client that is never disabled stays open for good.
        EXPECT_TRUE(closedWithin(fds[i], 60000)) << "client " << i << " was never disabled";
        const auto after = std::chrono::steady_clock::now() - lastByte[i];
        EXPECT_GE(after, std::chrono::seconds(CLibevent::kHeartBeatPeriodS) - std::chrono::milliseconds(100))
            << "client " << i << " dropped before its heartbeat period";
        ::close(fds[i]);
    }
    expectServed(service.tcpPort);
    EXPECT_EQ(service.stop(), 0);
}

TEST(ServiceUnderAbuse, BurstsOfShortBadConnectionsNeverStopThePortFromAccepting) {
    RunningService service;
    ASSERT_TRUE(service.started);
    ASSERT_TRUE(looptest::waitFor([&] { return servicetest::tcpPortOpen(service.tcpPort); }, 20000));
    constexpr int kSenders = 4;
    constexpr int kConnectionsEach = 250;
    const auto cut = makePackets(Split{}, payloadOf(3000), 1200);
    std::atomic<int> connected{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([&, t] {
            std::mt19937 rng(static_cast<uint32_t>(t + 1));
            const uint16_t lengths[] = {0, 1, 15, 17, 65535};
            for (int i = 0; i < kConnectionsEach; ++i) {
                int fd = looptest::tcpFrom(nullptr, service.tcpPort);
                if (fd < 0) {
                    continue;
                }
                ++connected;
                Bytes b;
                switch (i % 4) {
                    case 0: {  // a frame whose length field is wrong
                        b = queryFrame(0x0060).bytes();
                        const uint16_t len =
                            (i / 4) % 6 < 5 ? lengths[(i / 4) % 6] : static_cast<uint16_t>(rng());
                        bytes::putLE16(b.data() + 3, len);
                        break;
                    }
                    case 1:  // random bytes
                        b.resize(1 + rng() % 3000);
                        for (auto& x : b) {
                            x = static_cast<uint8_t>(rng());
                        }
                        break;
                    case 2:  // a multi-packet command cut after its first packets
                        b = cut[0];
                        b.insert(b.end(), cut[1].begin(), cut[1].begin() + 300);
                        break;
                    default:  // most of a large frame
                        b = queryFrame(0x0060).bytes();
                        bytes::putLE16(b.data() + 3, 60000);
                        b.resize(20000, 0x5A);
                        break;
                }
                sendAll(fd, b);
                if (i % 2 == 0) {
                    resetClose(fd);
                } else {
                    ::close(fd);
                }
            }
        });
    }
    for (auto& s : senders) {
        s.join();
    }
    EXPECT_GT(connected.load(), kSenders * kConnectionsEach / 2);
    expectServed(service.tcpPort);
    EXPECT_EQ(service.stop(), 0);
}

namespace {

// Pipelined queries on a few connections while many others connect, query and reset; then a
// pending parameter change and the stop signal.
void loadThenStop(int signal) {
    RunningService service(
        [](TempDeviceRoot& root) { ASSERT_NO_FATAL_FAILURE(servicetest::seedDefaultChassis(root)); });
    ASSERT_TRUE(service.started);
    ASSERT_TRUE(looptest::waitFor([&] { return servicetest::tcpPortOpen(service.tcpPort); }, 60000));

    // Power-on mode: written once the stored parameters are ready. A connection of its own each
    // time, since a host silent for a heartbeat period is dropped.
    const std::string modeFile =
        service.root("/data/local/videoProcessor/saveParam/Varduna/powerModule/powerModuleParam");
    auto setMode = [&](uint8_t mode) {
        looptest::TcpClient host;
        if (!host.connectTo(service.tcpPort, 20000)) {
            return false;
        }
        HostFrame f;
        f.command = 0x00a4;
        f.sub = 0x03;
        f.payload = {mode};
        host.send(f.bytes());
        host.send(queryFrame(0x0060).bytes());
        return isAnswerTo0060(host.readFrame(20000));
    };
    ASSERT_TRUE(setMode(0));
    ASSERT_TRUE(looptest::waitFor([&] { return fs::exists(modeFile); }, 240000)) << "parameters never ready";
    const std::string before = fileText(modeFile);

    constexpr int kPipelines = 4;
    constexpr int kQueries = 500;
    constexpr int kChurners = 500;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPipelines; ++p) {
        threads.emplace_back([&] {
            int fd = looptest::tcpFrom(nullptr, service.tcpPort);
            if (fd < 0) {
                return;
            }
            std::thread writer([&] {
                Bytes all;
                for (int i = 0; i < kQueries; ++i) {
                    Bytes q = queryFrame(0x0060, false, static_cast<uint16_t>(i)).bytes();
                    all.insert(all.end(), q.begin(), q.end());
                }
                sendAll(fd, all);
            });
            for (int i = 0; i < kQueries; ++i) {
                if (!isAnswerTo0060(readFrame(fd, 60000))) {
                    break;
                }
                ++answered;
            }
            writer.join();
            ::close(fd);
        });
    }
    constexpr int kChurnThreads = 5;
    for (int c = 0; c < kChurnThreads; ++c) {
        threads.emplace_back([&] {
            for (int i = 0; i < kChurners / kChurnThreads; ++i) {
                int fd = looptest::tcpFrom(nullptr, service.tcpPort);
                if (fd < 0) {
                    continue;
                }
                Bytes b = kBeat;
                Bytes q = queryFrame(0x0060).bytes();
                b.insert(b.end(), q.begin(), q.end());
                sendAll(fd, b);
                resetClose(fd);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(answered.load(), kPipelines * kQueries) << "every pipelined query is answered";
    expectServed(service.tcpPort);

    // A deferred change, then the stop signal before its quiet second has passed.
    ASSERT_TRUE(setMode(1));
    EXPECT_EQ(service.stop(signal), 0);
    EXPECT_LT(service.stopTook, std::chrono::seconds(5));
    EXPECT_NE(fileText(modeFile), before) << "the pending save is written on the way out";
}

}  // namespace

TEST(ServiceUnderAbuse, PipelinedQueriesAmidChurnAllAnsweredThenSigintStopsWithSave) {
    loadThenStop(SIGINT);
}

TEST(ServiceUnderAbuse, PipelinedQueriesAmidChurnAllAnsweredThenSigtermStopsWithSave) {
    loadThenStop(SIGTERM);
}
