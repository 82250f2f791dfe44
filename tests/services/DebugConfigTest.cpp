#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "runtime/services/CConfigParamFileHandler.h"
#include "runtime/services/CConfigParamManager.h"
#include "runtime/services/CConfigParamManagerHttpserver.h"
#include "runtime/services/CLogManager.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"
#include "utils/capture/CCaptureDMessageThread.h"
#include "utils/capture/CPowerOnCapturePacketThread.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kConfig = "/data/local/videoProcessor/paramConfig.json";

std::vector<std::vector<std::string>> recordsOf(const std::string& tool) {
    std::vector<std::vector<std::string>> out;
    for (auto& r : platform::emulatedCommandRunner().records()) {
        if (platform::programName(r) == tool) {
            out.push_back(r);
        }
    }
    return out;
}

// Every wait here is for a condition: a loaded machine may take long to pass an edit through the
// watcher, and a generous limit only costs time when the behaviour is broken.
constexpr auto kEventually = 20000ms;

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = kEventually) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return pred();
}

// Rewrites the file in place (an editor's save as a modification).
void edit(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::vector<std::vector<std::string>> tcpdumpArgv(const TempDeviceRoot& root) {
    return {{"tcpdump", "-i", "eth2", "-w", root("/data/local/eth2.cap"), "-U", "-C", "1024", "-W", "1"},
            {"tcpdump", "-i", "lo", "-w", root("/data/local/lo.cap"), "-U", "-C", "1024", "-W", "1"}};
}

}  // namespace

TEST(DebugConfig, TypedLookups) {
    TempDeviceRoot root;
    root.writeFile(kConfig, R"({"a":"true","b":"0","c":"maybe","n":"4x","m":"x4","e":"","u":"1000"})");
    CConfigParamManager manager(root(kConfig));
    ASSERT_TRUE(manager.loadParam());
    EXPECT_TRUE(manager.getAs<bool>("a", false));
    EXPECT_FALSE(manager.getAs<bool>("b", true));
    EXPECT_TRUE(manager.getAs<bool>("c", true));  // not a boolean text: the default
    EXPECT_EQ(manager.getAs<int32_t>("n", 2), 4);
    EXPECT_EQ(manager.getAs<int32_t>("m", 2), 2);
    EXPECT_EQ(manager.getAs<int32_t>("e", 2), 2);
    EXPECT_EQ(manager.getAs<int32_t>("missing", 7), 7);
    EXPECT_EQ(manager.getAs<uint16_t>("u", 1), 1000);

    // A member that is not a string fails the whole load; the table keeps its values. The file
    // stays where it is.
    root.writeFile(kConfig, R"({"a":"false","n":5})");
    EXPECT_FALSE(manager.loadParamFromFile(root(kConfig)));
    EXPECT_TRUE(manager.getAs<bool>("a", false));
    root.writeFile(kConfig, R"({"a":"false",)");
    EXPECT_FALSE(manager.loadParamFromFile(root(kConfig)));
    EXPECT_TRUE(root.exists(kConfig));
    nlohmann::json out;
    manager.paramToJson(out);
    EXPECT_EQ(out["u"], "1000");
}

TEST(DebugConfig, TouchKeepsTheContent) {
    TempDeviceRoot root;
    root.writeFile("/e.json", "");
    CConfigParamManager::appendLastCharToFile(root("/e.json"));
    EXPECT_EQ(root.readFile("/e.json"), "\n");
    root.writeFile("/f.json", "{\"a\":\"1\"}");
    CConfigParamManager::appendLastCharToFile(root("/f.json"));
    EXPECT_EQ(root.readFile("/f.json"), "{\"a\":\"1\"}");
    CConfigParamManager::appendLastCharToFile(root("/missing.json"));
    EXPECT_FALSE(root.exists("/missing.json"));
}

TEST(DebugConfig, SwitchesStartCapturesAndEditsReachTheService) {
    TempDeviceRoot root;
    auto& emu = platform::emulatedCommandRunner();
    emu.clearRecords();
    root.writeFile(kConfig, R"({"spdlog_level":"4","tcpdump_enable":"1","dmessage_enable":"0"})");
    auto savedLevel = spdlog::get_level();

    CPowerOnCapturePacketThread capture;
    CCaptureDMessageThread dmesg;
    CConfigParamManager manager(root(kConfig));
    ASSERT_TRUE(manager.loadParam());
    SConfigParamContext context{&manager, [&] { return &capture; }, [&] { return &dmesg; }};
    CConfigParamFileHandler handler(context, kConfig);
    CConfigParamManager::appendLastCharToFile(root(kConfig));
    CConfigParamManagerHttpserver http(&manager);

    ASSERT_TRUE(eventually([&] { return capture.threadIsRunning() && recordsOf("tcpdump").size() == 2; }));
    // The callbacks run in no fixed order: the level may follow a moment later.
    EXPECT_TRUE(eventually([&] { return spdlog::get_level() == spdlog::level::err; }));
    EXPECT_EQ(recordsOf("tcpdump"), tcpdumpArgv(root));
    EXPECT_TRUE(dmesg.threadIsPaused());
    struct stat st {};
    ASSERT_EQ(::stat(root("/data/local/eth2.cap").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Enabling again changes nothing: the thread already runs.
    edit(root(kConfig), R"({"spdlog_level":"4","tcpdump_enable":"true","dmessage_enable":"0"})");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recordsOf("tcpdump").size(), 2u);

    // An edit on disk: captures swap and the level follows.
    edit(root(kConfig), R"({"spdlog_level":"1","tcpdump_enable":"0","dmessage_enable":"1"})");
    ASSERT_TRUE(eventually([&] { return capture.threadIsPaused() && dmesg.threadIsRunning(); }));
    EXPECT_TRUE(eventually([&] { return spdlog::get_level() == spdlog::level::debug; }));
    EXPECT_TRUE(eventually([&] { return recordsOf("dmesg").size() == 1; }));
    EXPECT_EQ(recordsOf("dmesg"), (std::vector<std::vector<std::string>>{{"dmesg", "-w"}}));
    ASSERT_TRUE(eventually([&] { return root.exists("/data/local/dmesg.txt"); }));
    ASSERT_EQ(::stat(root("/data/local/dmesg.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A value that is no boolean counts as false.
    edit(root(kConfig), R"({"spdlog_level":"2","tcpdump_enable":"0","dmessage_enable":"yes"})");
    EXPECT_TRUE(eventually([&] { return dmesg.threadIsPaused(); }));

    // Removing the file stops both captures.
    edit(root(kConfig), R"({"spdlog_level":"2","tcpdump_enable":"1","dmessage_enable":"1"})");
    ASSERT_TRUE(eventually([&] { return capture.threadIsRunning() && dmesg.threadIsRunning(); }));
    std::filesystem::remove(root(kConfig));
    EXPECT_TRUE(eventually([&] { return capture.threadIsPaused() && dmesg.threadIsPaused(); }));
    spdlog::set_level(savedLevel);
}

TEST(DebugConfig, MissingFileLeavesEverythingAsItIs) {
    TempDeviceRoot root;
    CPowerOnCapturePacketThread capture;
    CConfigParamManager manager(root(kConfig));
    EXPECT_FALSE(manager.loadParam());
    EXPECT_TRUE(root.exists("/data/local/videoProcessor"));
    SConfigParamContext context{&manager, [&] { return &capture; }, [] { return nullptr; }};
    CConfigParamFileHandler handler(context, kConfig);
    CConfigParamManager::appendLastCharToFile(root(kConfig));
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(capture.threadIsPaused());
}

TEST(PacketCapture, LinkDownOfTheSecondPortRestartsBothTools) {
    TempDeviceRoot root;
    auto& emu = platform::emulatedCommandRunner();
    emu.clearRecords();
    platform::ManualClock clock;
    platform::setClock(&clock);

    CPowerOnCapturePacketThread capture;
    capture.setInterfaceIndexLookup([](const std::string& name) { return name == "eth2" ? 7u : 0u; });
    capture.startTcpdump();
    int firstPid = capture.eth2Pid();

    // Two link messages in one datagram: loopback (index 1) down, then eth2 (index 7).
    auto message = [](uint32_t index, uint32_t flags) {
        std::vector<uint8_t> m(32, 0);
        m[0] = 32;
        m[4] = 16;  // RTM_NEWLINK
        m[20] = static_cast<uint8_t>(index);
        m[24] = static_cast<uint8_t>(flags);
        return m;
    };
    auto run = [&](std::vector<uint8_t> datagram) {
        auto done = std::async(std::launch::async,
                               [&] { capture.handleLinkDatagram(datagram.data(), datagram.size()); });
        while (done.wait_for(2ms) != std::future_status::ready) {
            clock.advance(1s);
        }
    };
    run(message(1, 0));
    EXPECT_FALSE(root.exists("/data/local/network.txt"));
    EXPECT_EQ(capture.eth2Pid(), firstPid);
    run(message(7, 0x40));  // running: nothing restarts
    EXPECT_EQ(capture.eth2Pid(), firstPid);

    auto both = message(1, 0);
    auto down = message(7, 0x01);
    both.insert(both.end(), down.begin(), down.end());
    run(both);
    EXPECT_EQ(root.readFile("/data/local/network.txt"), "interface eth2 down\n");
    EXPECT_NE(capture.eth2Pid(), firstPid);
    EXPECT_EQ(recordsOf("tcpdump").size(), 4u);

    // Damaged lengths end the walk without reading past the datagram.
    auto bad = message(7, 0);
    bad[0] = 200;
    run(bad);
    run(std::vector<uint8_t>(15, 0));
    EXPECT_EQ(recordsOf("tcpdump").size(), 4u);
    capture.stopTcpdump();
    EXPECT_EQ(capture.eth2Pid(), -1);
    platform::setClock(nullptr);
}

namespace {

// Capture tools that either end on SIGTERM or ignore it (and only SIGKILL ends them).
class SignalRecordingRunner : public platform::ICommandRunner {
  public:
    explicit SignalRecordingRunner(bool endsOnTerm) : m_endsOnTerm(endsOnTerm) {}
    platform::CommandResult run(const std::vector<std::string>&, const platform::CommandOptions&) override {
        return {};
    }
    std::unique_ptr<platform::IProcess> start(const std::vector<std::string>&,
                                              const platform::CommandOptions&) override {
        return std::make_unique<Process>(*this, m_nextPid++);
    }
    // (pid, signal) in the order they were sent.
    std::vector<std::pair<int, int>> signals;

  private:
    class Process : public platform::IProcess {
      public:
        Process(SignalRecordingRunner& runner, int pid) : m_runner(runner), m_pid(pid) {}
        int pid() const override { return m_pid; }
        bool running() override { return !m_ended; }
        void terminate() override { m_ended = true; }
        int wait() override { return 0; }
        bool sendSignal(int signal) override {
            m_runner.signals.emplace_back(m_pid, signal);
            m_ended = m_ended || signal == SIGKILL || (signal == SIGTERM && m_runner.m_endsOnTerm);
            return true;
        }

      private:
        SignalRecordingRunner& m_runner;
        int m_pid;
        bool m_ended = false;
    };
    bool m_endsOnTerm;
    int m_nextPid = 4000;
};

}  // namespace

TEST(PacketCapture, StopEndsEachToolWithTermAndKillsOnlyOneThatStaysAlive) {
    TempDeviceRoot root;
    for (bool endsOnTerm : {true, false}) {
        SCOPED_TRACE(endsOnTerm ? "tools end on SIGTERM" : "tools ignore SIGTERM");
        SignalRecordingRunner runner(endsOnTerm);
        platform::setCommandRunner(&runner);
        CapturedLog log;
        {
            CPowerOnCapturePacketThread capture;
            capture.startTcpdump();
            ASSERT_EQ(capture.eth2Pid(), 4000);
            capture.stopTcpdump();
            EXPECT_EQ(capture.eth2Pid(), -1);
        }
        std::vector<std::pair<int, int>> expected =
            endsOnTerm ? std::vector<std::pair<int, int>>{{4000, SIGTERM}, {4001, SIGTERM}}
                       : std::vector<std::pair<int, int>>{
                             {4000, SIGTERM}, {4000, SIGKILL}, {4001, SIGTERM}, {4001, SIGKILL}};
        EXPECT_EQ(runner.signals, expected);
        EXPECT_EQ(log.contains("tcpdump_eth2 process PID 4000 exited gracefully"), endsOnTerm);
        EXPECT_EQ(log.contains("tcpdump_lo process PID 4001 exited gracefully"), endsOnTerm);
        EXPECT_EQ(log.contains("tcpdump_eth2 process PID 4000 did not exit, sending SIGKILL"), !endsOnTerm);
        EXPECT_TRUE(log.contains("All tcpdump processes stopped"));
        platform::setCommandRunner(nullptr);
    }
}

TEST(KernelMessageCapture, CopiesThePipeIntoItsFile) {
    TempDeviceRoot root;
    auto& emu = platform::emulatedCommandRunner();
    emu.setHandler("dmesg", [](const std::vector<std::string>&) {
        platform::CommandResult r;
        r.started = true;
        r.exitCode = 0;
        r.output = "[    0.000000] Booting Linux\n[    0.100000] usb 2-1.2: new device\n";
        return r;
    });
    CCaptureDMessageThread dmesg;
    dmesg.startThread();
    EXPECT_TRUE(eventually(
        [&] { return root.readFile("/data/local/dmesg.txt").find("new device") != std::string::npos; }));
    dmesg.stopThread();
    EXPECT_TRUE(dmesg.threadIsPaused());
    emu.setHandler("dmesg", nullptr);
}

TEST(LogManager, DatagramsAreIgnored) {
    CLogManager manager(0);
    ASSERT_TRUE(manager.waitBound(2000));
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string text = "anything";
    manager.udpMessageReceived(reinterpret_cast<const uint8_t*>(text.data()), text.size(), -1, peer);
}
