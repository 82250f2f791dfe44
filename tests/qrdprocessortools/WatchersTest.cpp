#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CDetecteUsbThread.h"
#include "CThread.h"
#include "DaemonLog.h"
#include "NetworkMonitor.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Uevent.h"
#include "support/CapturedLog.h"
#include "support/RunningTool.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;
using namespace std::chrono_literals;

namespace {

// Installs a manual clock for one test. Every wait on it is bounded in real time, so a thread
// that never gets where the test expects fails the test instead of hanging it.
struct ManualTime {
    static constexpr std::chrono::seconds kRealLimit{60};

    ManualTime() { platform::setClock(&clock); }
    ~ManualTime() { platform::setClock(nullptr); }
    // Moves the clock in steps, each only while a thread waits for a time still ahead (a step taken
    // before the thread has set its deadline would be lost), until `done` holds.
    ::testing::AssertionResult advanceWhileSleeping(const std::function<bool()>& done,
                                                    std::chrono::milliseconds step = 500ms) {
        return advanceUntil(done, step, true);
    }
    // Moves the clock whether or not anyone sleeps on it (for waits that poll the time).
    ::testing::AssertionResult advanceAlways(const std::function<bool()>& done,
                                             std::chrono::milliseconds step = 100ms) {
        return advanceUntil(done, step, false);
    }
    platform::ManualClock clock;

  private:
    ::testing::AssertionResult advanceUntil(const std::function<bool()>& done, std::chrono::milliseconds step,
                                            bool onlyWhileSleeping) {
        auto start = clock.now();
        auto until = std::chrono::steady_clock::now() + kRealLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) {
                return ::testing::AssertionFailure()
                       << "not reached within " << kRealLimit.count()
                       << " s of real time; the manual clock moved "
                       << std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count()
                       << " ms, threads waiting on it now: " << clock.sleepers() << " ("
                       << clock.blockedSleepers() << " for a time still ahead)";
            }
            if (!onlyWhileSleeping || clock.blockedSleepers() > 0) {
                clock.advance(step);
            }
            std::this_thread::sleep_for(1ms);
        }
        return ::testing::AssertionSuccess();
    }
};

bool recorded(const std::vector<std::string>& command) {
    auto all = platform::emulatedCommandRunner().records();
    return std::find(all.begin(), all.end(), command) != all.end();
}

struct WatchdogCase {
    const char* name;
    const char* operstate;  // nullptr: no sysfs folder for the interface
    const char* rxPackets;
    bool pingAnswers;
    const char* logLine;
    bool restarts;
};

TEST(NetworkMonitor, EachPassLogsOrRestartsTheInterface) {
    std::vector<WatchdogCase> cases = {
        {"link down", "down", "100", true, "Interface eth1 is DOWN ", false},
        {"no packets", "up", "0", true, "rxPackets=0, isReachable=true.", true},
        {"peer silent", "dormant", "12345", false, "rxPackets=12345, isReachable=false.", true},
        {"all well", "up", "12345", true, "Network is normal.", false},
        {"counter beyond 32 bits", "up", "99999999999", true, "Network is normal.", false},
        {"no sysfs folder", nullptr, nullptr, true, "Network is normal.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDeviceRoot root;
        ManualTime time;
        CapturedLog log;
        auto& runner = platform::emulatedCommandRunner();
        runner.clearRecords();
        int exitCode = c.pingAnswers ? 0 : 1;
        runner.setHandler("ping", [exitCode](const std::vector<std::string>&) {
            platform::CommandResult r;
            r.started = true;
            r.exitCode = exitCode;
            return r;
        });
        if (c.operstate != nullptr) {
            root.writeFile("/sys/class/net/eth1/operstate", std::string(c.operstate) + "\n");
            root.writeFile("/sys/class/net/eth1/statistics/rx_packets", std::string(c.rxPackets) + "\n");
        }
        NetworkMonitor monitor("eth1", "192.168.1.100");
        std::thread loop([&] { monitor.startMonitoring(); });
        // Nothing happens before the first test, 90 seconds after the start.
        ASSERT_TRUE(RunningTool::eventually([&] {
            return log.contains("startMonitoring, ...") && time.clock.blockedSleepers() > 0;
        })) << "the monitor never began its first wait";
        time.clock.advance(89s);
        EXPECT_TRUE(runner.records().empty());
        // Two passes: the second comes 5 seconds (plus any restart) after the first.
        ASSERT_TRUE(time.advanceWhileSleeping([&] { return log.count(c.logLine) >= 2; }))
            << "two passes logging \"" << c.logLine << "\"";
        monitor.stop();
        loop.join();
        runner.setHandler("ping", nullptr);

        Commands pass;
        if (c.operstate == nullptr || std::string(c.operstate) != "down") {
            pass.push_back({"ping", "-c", "1", "-W", "1", "192.168.1.100"});
        }
        if (c.restarts) {
            pass.push_back({"ifconfig", "eth1", "down"});
            pass.push_back({"ifconfig", "eth1", "up"});
        }
        auto records = runner.records();
        ASSERT_GE(records.size(), pass.size());
        EXPECT_EQ(Commands(records.begin(), records.begin() + static_cast<long>(pass.size())), pass);
        EXPECT_EQ(log.count("Network interface eth1 restarted.") > 0, c.restarts);
    }
}

TEST(NetworkMonitor, StopEndsTheFirstWaitAtOnce) {
    TempDeviceRoot root;
    ManualTime time;
    auto started = time.clock.now();
    NetworkMonitor monitor("eth1", "192.168.1.100");
    std::thread loop([&] { monitor.startMonitoring(); });
    ASSERT_TRUE(RunningTool::eventually([&] { return time.clock.blockedSleepers() > 0; }))
        << "the monitor never began its first wait";
    monitor.stop();
    loop.join();
    EXPECT_EQ(time.clock.now(), started);
}

// The USB watcher on its own thread over the emulated kernel events and a fake mount table.
class UsbWatcherTest : public ::testing::Test {
  protected:
    void SetUp() override { root.writeFile("/proc/mounts", "/dev/root / ext4 ro 0 0\n"); }
    void begin() {
        ASSERT_FALSE(watcher.Begin());
        begun = true;
    }
    void TearDown() override {
        watcher.stop();
        if (begun) {
            pthread_join(watcher.handle(), nullptr);
        }
    }
    void mountDisk(int usbLines) {
        std::string table = "/dev/root / ext4 ro 0 0\n";
        for (int i = 0; i < usbLines; ++i) {
            table += "/dev/block/vold/public:8," + std::to_string(i) + " /mnt/media_rw/D" +
                     std::to_string(i) + " vfat rw 0 0\n";
        }
        root.writeFile("/proc/mounts", table);
    }
    // Past the start-up polls: an unrelated event has been received.
    void reachEventLoop() {
        ASSERT_TRUE(RunningTool::eventually([&] {
            return platform::emulatedUeventSource().inject("change@/devices/virtual/misc/x");
        })) << "the watcher never opened its event channel";
        ASSERT_TRUE(time.advanceWhileSleeping([&] { return watcher.receives() >= 1; }))
            << "the watcher never got past its start-up polls to the first event";
    }
    void inject(const std::string& event) {
        std::string message = event + std::string(1, '\0') + "ACTION=x";
        int before = watcher.receives();
        ASSERT_TRUE(platform::emulatedUeventSource().inject(message)) << "no event channel open";
        ASSERT_TRUE(RunningTool::eventually([&] { return watcher.receives() > before; }))
            << "the watcher never received \"" << event << "\"";
    }

    TempDeviceRoot root;
    ManualTime time;
    CDetecteUsbThread watcher;
    bool begun = false;
};

TEST_F(UsbWatcherTest, DiskMountedAtStartIsFoundByTheFirstSearchAndRemovalClearsIt) {
    mountDisk(3);
    begin();
    // The first search finds it: the clock never has to move.
    ASSERT_TRUE(RunningTool::eventually([&] { return watcher.diskPresent(); }))
        << "the first search never found the mounted disk";
    EXPECT_EQ(watcher.diskPath(), "/dev/block/vold/public:8,2");
    reachEventLoop();
    inject("remove@/devices/platform/usb/host0/target0:0:0/0:0:0:0/block/sdb");
    EXPECT_FALSE(watcher.diskPresent());
    EXPECT_EQ(watcher.diskPath(), "");
}

TEST_F(UsbWatcherTest, TwoUsbMountLinesAreNoDisk) {
    mountDisk(2);
    begin();
    reachEventLoop();
    EXPECT_FALSE(watcher.diskPresent());
}

TEST_F(UsbWatcherTest, PartitionEventStartsTheWaitForTheMount) {
    begin();
    reachEventLoop();
    auto armedAt = time.clock.now();
    inject("add@/devices/platform/usb/host0/target0:0:0/0:0:0:0/block/sda");
    EXPECT_TRUE(watcher.armed());
    inject("add@/devices/platform/usb/host0/target0:0:0/0:0:0:0/block/sda/sda1");
    mountDisk(3);
    ASSERT_TRUE(time.advanceWhileSleeping([&] { return watcher.diskPresent(); }))
        << "the disk mounted after the partition event was never found";
    // Found by the wait's first search, long before the armed time-out would have passed.
    EXPECT_LT(time.clock.now() - armedAt, CDetecteUsbThread::kArmedTimeout);
    EXPECT_FALSE(watcher.armed());
}

TEST_F(UsbWatcherTest, WholeDiskWithoutPartitionWaitsAfterTheArmedTimeout) {
    begin();
    reachEventLoop();
    inject("add@/devices/platform/usb/host0/target0:0:0/0:0:0:0/block/sdc");
    ASSERT_TRUE(watcher.armed());
    mountDisk(4);
    ASSERT_TRUE(time.advanceAlways([&] { return watcher.diskPresent(); }))
        << "the armed wait never timed out into the search that finds the disk";
    EXPECT_EQ(watcher.diskPath(), "/dev/block/vold/public:8,2");
}

TEST_F(UsbWatcherTest, EventsOutsideThePatternsOrNotFromTheKernelAreIgnored) {
    begin();
    reachEventLoop();
    inject("add@/devices/platform/usb/host0/target0:0:0/0:0:0:0/block/sdaa");
    EXPECT_FALSE(watcher.armed());
    int before = watcher.receives();
    // Another process's message counts as a failed receive: nothing matches.
    ASSERT_TRUE(platform::emulatedUeventSource().inject("add@/devices/usb/block/sda", false))
        << "no event channel open";
    ASSERT_TRUE(RunningTool::eventually([&] { return watcher.receives() > before; }))
        << "the watcher never received the other process's message";
    EXPECT_FALSE(watcher.armed());
}

TEST(DaemonLogger, RotatesAt16MiBKeepingTwoFiles) {
    TempDeviceRoot root;
    std::string file = root("/logs/qrdprocessor.log");
    auto logger = daemonlog::makeLogger(file);
    std::string line(1024, 'x');
    for (size_t written = 0; written < 3 * daemonlog::kMaxFileBytes; written += line.size()) {
        logger->info(line);
    }
    logger->flush();
    EXPECT_TRUE(fs::exists(root("/logs/qrdprocessor.1.log")));
    EXPECT_TRUE(fs::exists(root("/logs/qrdprocessor.2.log")));
    EXPECT_FALSE(fs::exists(root("/logs/qrdprocessor.3.log")));
    for (const char* name : {"/logs/qrdprocessor.log", "/logs/qrdprocessor.1.log"}) {
        EXPECT_LE(fs::file_size(root(name)), daemonlog::kMaxFileBytes);
    }
}

class CountingThread : public CThread {
  public:
    explicit CountingThread(size_t stack = 0) : m_stack(stack) {}
    void ThreadProc() override { ++runs; }
    pthread_attr_t* ThreadAttr() override {
        pthread_attr_init(&m_attr);
        if (m_stack != 0) {
            pthread_attr_setstacksize(&m_attr, m_stack);
        }
        return &m_attr;
    }
    int runs = 0;

  private:
    size_t m_stack;
    pthread_attr_t m_attr;
};

TEST(CThread, BeginReportsFailureAsTrue) {
    CountingThread ok;
    ASSERT_FALSE(ok.Begin());
    pthread_join(ok.handle(), nullptr);
    EXPECT_EQ(ok.runs, 1);
    // A stack no machine can map: creation fails.
    CountingThread impossible(size_t(1) << 60);
    EXPECT_TRUE(impossible.Begin());
    EXPECT_EQ(impossible.runs, 0);
}

}  // namespace
