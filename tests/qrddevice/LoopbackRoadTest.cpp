#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "LoopPeers.h"
#include "ScriptedPeer.h"
#include "platform/CommandRunner.h"
#include "support/RunningService.h"

namespace {

using Output = std::map<std::string, std::string>;

// Runs a client program with the library's ports pointed at the test's peers; its "key=value" lines.
Output runClient(const std::vector<std::string>& program, uint16_t discoveryPort, uint16_t tcpPort) {
    std::vector<std::string> argv{"env", "QRD_DISCOVERY_UDP_PORT=" + std::to_string(discoveryPort),
                                  "QRD_PROCESSOR_TCP_PORT=" + std::to_string(tcpPort)};
    argv.insert(argv.end(), program.begin(), program.end());
    platform::RealCommandRunner runner;
    platform::CommandResult result = runner.run(argv);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Output out;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) {
            out[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return out;
}

// Lays the device root out as the README's run command does.
void seed(TempDeviceRoot& root) {
    platform::RealCommandRunner runner;
    runner.run({"bash", servicetest::sourceDir() + "/scripts/seed-devroot.sh", root.path()});
}

// The service started on its own root, with its host port open.
struct StartedService {
    StartedService() : service(seed) {
        up = service.started &&
             ScriptedPeer::waitFor([&] { return servicetest::tcpPortOpen(service.tcpPort); }, 60000);
    }
    RunningService service;
    bool up = false;
};

// Whether the service answers the discovery probe on its UDP port.
bool serviceAnswersProbe(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    uint8_t probe[256] = {0xEB, 0x00, 0x00, 0xFF, 0x01, 0x55, 0xEE, 0xCC};
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
        ::sendto(fd, probe, sizeof(probe), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) > 0) {
            uint8_t answer[256];
            answered = ::recv(fd, answer, sizeof(answer), 0) >= 13 && answer[0] == 0xEA;
        }
    }
    ::close(fd);
    return answered;
}

// The frame that opens the pushed-update channel: V command 0x0082 with its 5-byte payload.
bool carriesSubscription(const std::vector<uint8_t>& bytes) {
    const uint8_t payload[] = {0x05, 0x00, 0x00, 0x00, 0x03};
    for (size_t i = 0; i + 16 + sizeof(payload) <= bytes.size(); ++i) {
        if (bytes[i] == 0x82 && bytes[i + 1] == 0x00 && bytes[i + 2] == 0x00 &&
            std::equal(payload, payload + sizeof(payload), bytes.begin() + static_cast<long>(i + 16))) {
            return true;
        }
    }
    return false;
}

void expectRoad(const Output& out, TcpRelay& relay) {
    EXPECT_EQ(out.at("loopback"), "0");
    EXPECT_EQ(out.at("search"), "0x00000000");
    EXPECT_EQ(out.at("count"), "1");
    EXPECT_EQ(out.at("class"), "4");
    EXPECT_EQ(out.at("type"), "0x00020027");
    EXPECT_EQ(out.at("net"), "1");
    EXPECT_EQ(out.at("ip"), "7F 00 00 01");
    EXPECT_EQ(out.at("version"), "1.1.53685");
    EXPECT_EQ(out.at("enable1"), "0x00000000");
    EXPECT_EQ(out.at("enable2"), "0x00000000");
    EXPECT_EQ(out.at("plugInBoot"), "0x00000000");
    EXPECT_EQ(out.at("callbacks"), "1");
    EXPECT_EQ(out.at("otherThread"), "1");
    EXPECT_EQ(out.at("callbackDevice"), "0");
    EXPECT_EQ(out.at("countAfter"), "0");
    EXPECT_EQ(out.at("saveAfter"), "0xE0830240");
    // The detect link and one upload channel; the second enable opened nothing.
    ASSERT_EQ(relay.connections(), 2u);
    EXPECT_FALSE(carriesSubscription(relay.toService(0)));
    EXPECT_TRUE(carriesSubscription(relay.toService(1)));
}

}  // namespace

// Only the library's calls leave it, under their plain names.
TEST(ExportedInterface, ShowsTheCallsAndNoneOfTheInsides) {
    platform::RealCommandRunner runner;
    platform::CommandResult nm = runner.run({"nm", "-D", "--defined-only", QRD_LIBRARY_FILE});
    ASSERT_EQ(nm.exitCode, 0) << nm.output;
    std::set<std::string> names;
    std::istringstream lines(nm.output);
    std::string address, type, name;
    while (lines >> address >> type >> name) {
        names.insert(name);
        EXPECT_TRUE(name.rfind("QRD", 0) == 0 || name.rfind("qrd", 0) == 0) << name;
    }
    for (const char* expected : {"QRDSetIsUseLoopbackIP",
                                 "QRDGetIsUseLoopbackIP",
                                 "QRDSearchAllDevice",
                                 "QRDSearchAllDeviceWithObject",
                                 "QRDGetDeviceCounts",
                                 "QRDGetDeviceClass",
                                 "QRDGetDeviceType",
                                 "QRDGetDeviceIsNetConnected",
                                 "QRDGetCurDeviceIp",
                                 "QRDGetAllDeviceIp",
                                 "QRDDisconnectAllDevice",
                                 "QRDGetSDKVersion",
                                 "QRDRegisterDataActiveUpdateCallback",
                                 "QRDUnregisterDataActiveUpdateCallback",
                                 "QRDProcessorVEnableDataActiveUpdate",
                                 "QRDProcessorVDisableDataActiveUpdate",
                                 "QRDProcessorVSaveSettings",
                                 "QRDProcessorVSetPlugInBoot",
                                 "QRDChangeCurDeviceSet",
                                 "QRDDiscoveryProcessors"}) {
        EXPECT_EQ(names.count(expected), 1u) << expected;
    }
}

// Nothing answers: no device, no class, and the one probe is the 256-byte datagram from loopback.
TEST(LoopbackRoad, WithoutServiceFindsNothingAndProbesOnceFromLoopback) {
    ProbeAnswerer listener(false);
    ScriptedPeer nobody;
    Output out = runClient({QRD_CLIENT_PROGRAM}, listener.port, nobody.port);
    EXPECT_EQ(out.at("loopbackOn"), "1");
    EXPECT_EQ(out.at("count"), "0");
    EXPECT_EQ(out.at("classStatus"), "0xE0830240");
    EXPECT_EQ(out.at("search"), "0xE0830240");
    auto probes = listener.received();
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].from, "127.0.0.1");
    std::vector<uint8_t> expected(256, 0);
    const uint8_t head[] = {0xEB, 0x00, 0x00, 0xFF, 0x01, 0x55, 0xEE, 0xCC};
    std::copy(head, head + sizeof(head), expected.begin());
    EXPECT_EQ(probes[0].bytes, expected);
    EXPECT_EQ(nobody.connections(), 0u);
}

// The whole road against the real service; the discovery answer comes from a stand-in on the
// probe port, everything else from the service.
TEST(LoopbackRoad, CProgramFindsTheServiceAndTakesItsPushes) {
    StartedService started;
    ASSERT_TRUE(started.up);
    RunningService& service = started.service;
    ProbeAnswerer answerer(true);
    TcpRelay relay(service.tcpPort);
    Output out = runClient({QRD_CLIENT_PROGRAM, "service"}, answerer.port, relay.port);
    expectRoad(out, relay);
}

// The same road with the service's own discovery answer.
TEST(LoopbackRoad, CProgramFindsTheServiceByItsOwnDiscoveryAnswer) {
    StartedService started;
    ASSERT_TRUE(started.up);
    RunningService& service = started.service;
    if (!serviceAnswersProbe(service.udpPort)) {
        GTEST_SKIP() << "the service gives no answer to the discovery probe (00eb00) yet";
    }
    TcpRelay relay(service.tcpPort);
    Output out = runClient({QRD_CLIENT_PROGRAM, "service"}, service.udpPort, relay.port);
    expectRoad(out, relay);
}

// A Python program through ctypes: the callback takes the 3,296-byte message by value.
TEST(LoopbackRoad, PythonCtypesTakesTheMessageByValue) {
    StartedService started;
    ASSERT_TRUE(started.up);
    RunningService& service = started.service;
    ProbeAnswerer answerer(true);
    TcpRelay relay(service.tcpPort);
    std::vector<std::string> program{"python3", QRD_PYTHON_CLIENT, QRD_LIBRARY_FILE};
#ifdef __SANITIZE_ADDRESS__
    // The interpreter is not instrumented: the sanitizer runtime has to come first for the library.
    platform::RealCommandRunner runner;
    std::string runtime = runner.run({"gcc", "-print-file-name=libasan.so"}).output;
    runtime.erase(runtime.find_last_not_of("\n") + 1);
    program.insert(program.begin(), {"env", "LD_PRELOAD=" + runtime, "ASAN_OPTIONS=detect_leaks=0"});
#endif
    Output out = runClient(program, answerer.port, relay.port);
    EXPECT_EQ(out.at("count"), "1");
    EXPECT_EQ(out.at("type"), "0x00020027");
    EXPECT_EQ(out.at("enable1"), "0x00000000");
    EXPECT_EQ(out.at("plugInBoot"), "0x00000000");
    EXPECT_EQ(out.at("callbacks"), "1");
    EXPECT_EQ(out.at("callbackDevice"), "0");
    EXPECT_EQ(out.at("otherThread"), "1");
    EXPECT_EQ(relay.connections(), 2u);
}
