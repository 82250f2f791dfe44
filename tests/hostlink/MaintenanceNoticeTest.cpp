#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "hostlink/LoopSupport.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "runtime/common/CSingleton.h"
#include "support/TempDeviceRoot.h"

namespace {

// The service's own loop with its UDP server, a daemon socket standing in for the maintenance
// daemon, and a process list in which the daemon runs from the given lookup on (0: never).
class MaintenanceNotice : public ::testing::Test {
  protected:
    void SetUp() override {
        m_thread = std::thread([] { CSingleton<CLibevent>::getInstance().run(0, 0); });
        ASSERT_TRUE(looptest::waitFor([] { return CSingleton<CLibevent>::getInstance().isRunning(); }));
        ASSERT_TRUE(CSingleton<CLibevent>::getInstance().getUdpServer()->waitBound(5000));
        ::setenv(CMainBoardSimulator::kMaintenancePortEnv, std::to_string(m_daemon.port()).c_str(), 1);
        platform::setClock(&m_clock);
    }
    void TearDown() override {
        platform::setClock(nullptr);
        platform::emulatedCommandRunner().setHandler("pgrep", nullptr);
        ::unsetenv(CMainBoardSimulator::kMaintenancePortEnv);
        CSingleton<CLibevent>::getInstance().stop();
        m_thread.join();
    }
    void daemonFromLookup(int runningFrom) {
        platform::emulatedCommandRunner().setHandler(
            "pgrep", [this, runningFrom](const std::vector<std::string>& argv) {
                platform::CommandResult r;
                r.started = true;
                const int n = ++m_lookups;
                if (argv.size() == 3 && argv[2] == "qrdprocessor" && runningFrom > 0 && n >= runningFrom) {
                    r.exitCode = 0;
                    r.output = "4242\n";
                } else {
                    r.exitCode = 1;
                }
                return r;
            });
    }
    // Sends the notice and keeps the clock moving while the sender waits between lookups.
    void notify() {
        std::atomic<bool> done{false};
        std::thread sender([&] {
            CMainBoardSimulator::notifyQrdProcessorTools(CMainBoardSimulator::kUpgradeDoneText);
            done = true;
        });
        while (!done) {
            if (m_clock.blockedSleepers() > 0) {
                m_clock.advance(std::chrono::seconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sender.join();
    }

    TempDeviceRoot m_root;
    platform::ManualClock m_clock;
    looptest::UdpClient m_daemon;
    std::atomic<int> m_lookups{0};
    std::thread m_thread;
};

}  // namespace

// The daemon is told by one datagram of the bare text once it is seen running.
TEST_F(MaintenanceNotice, TextDatagramOnceTheDaemonRuns) {
    daemonFromLookup(1);
    notify();
    const auto datagram = m_daemon.receive(10000);
    EXPECT_EQ(std::string(datagram.begin(), datagram.end()), "TrellanService upgrade done");
    EXPECT_EQ(datagram.size(), 27u) << "no terminating zero";
    EXPECT_EQ(m_lookups.load(), 1);
}

// A daemon that never shows up: twelve lookups a second apart, then the datagram all the same.
TEST_F(MaintenanceNotice, AfterTwelveLookupsWithoutTheDaemon) {
    daemonFromLookup(0);
    const auto start = m_clock.now();
    notify();
    EXPECT_EQ(m_lookups.load(), 12);
    EXPECT_EQ(m_clock.now() - start, std::chrono::seconds(11));
    const auto datagram = m_daemon.receive(10000);
    EXPECT_EQ(std::string(datagram.begin(), datagram.end()), "TrellanService upgrade done");
}
