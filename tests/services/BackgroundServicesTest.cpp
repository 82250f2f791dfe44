#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Uevent.h"
#include "runtime/services/CEventDispatcherService.h"
#include "runtime/services/CServiceManager.h"
#include "runtime/services/CUsbDriveMonitorService.h"
#include "support/TempDeviceRoot.h"

using namespace std::chrono_literals;
using namespace service;

namespace {

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 2000ms) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return pred();
}

class TestService : public BaseService<1> {
  public:
    TestService() : BaseService<1>("TestService") {}
    ~TestService() override { Stop(); }
    std::vector<std::string> steps;
    std::mutex mutex;
    void record(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex);
        steps.push_back(s);
    }

  protected:
    void OnStart() override { record("start"); }
    void OnStop() override { record("stop"); }
    void OnPause() override { record("pause"); }
    void OnResume() override { record("resume"); }
    void Process() override {
        std::unique_lock<std::mutex> lock(ProcessMutex());
        ProcessCv().wait_for(lock, 20ms, [this] { return !m_running || m_paused; });
    }
};

const std::string kPort2 = "/devices/platform/fe3c0000.usb/usb2/2-1/2-1.1";

std::string uevent(const std::string& action, const std::string& devpath,
                   const std::vector<std::string>& vars) {
    std::string text = action + "@" + devpath;
    text += '\0';
    text += "ACTION=" + action;
    text += '\0';
    text += "DEVPATH=" + devpath;
    for (const auto& v : vars) {
        text += '\0';
        text += v;
    }
    return text;
}

std::vector<std::string> stickOnPort2() {
    return {
        uevent("add", kPort2, {"SUBSYSTEM=usb", "DEVTYPE=usb_device"}),
        uevent("add", kPort2 + "/2-1.1:1.0/host0/target0:0:0/0:0:0:0/block/sda",
               {"SUBSYSTEM=block", "DEVTYPE=disk", "DEVNAME=sda", "NPARTS=2", "MAJOR=8", "MINOR=0"}),
        uevent("add", kPort2 + "/2-1.1:1.0/host0/target0:0:0/0:0:0:0/block/sda/sda1",
               {"SUBSYSTEM=block", "DEVTYPE=partition", "DEVNAME=sda1", "PARTN=1", "MAJOR=8", "MINOR=1"}),
        uevent("add", kPort2 + "/2-1.1:1.0/host0/target0:0:0/0:0:0:0/block/sda/sda2",
               {"SUBSYSTEM=block", "DEVTYPE=partition", "DEVNAME=sda2", "PARTN=2", "MAJOR=8", "MINOR=2"}),
    };
}

}  // namespace

TEST(BaseServiceTest, StartedPausedWaitsForResume) {
    TestService s;
    s.SetPaused(true);
    s.Start();
    std::this_thread::sleep_for(30ms);
    EXPECT_TRUE(s.steps.empty());
    s.Resume();
    EXPECT_TRUE(s.IsStarted());
    s.Pause();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(s.mutex);
        return s.steps.size() == 2;
    }));
    s.Resume();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(s.mutex);
        return s.steps.size() == 3;
    }));
    s.Stop();
    EXPECT_EQ(s.steps, (std::vector<std::string>{"start", "pause", "resume", "stop"}));

    TestService never;
    never.SetPaused(true);
    never.Start();
    never.Stop();
    EXPECT_EQ(never.steps, (std::vector<std::string>{"start", "stop"}));
}

TEST(KeyValuePairs, SplittingRules) {
    KVParseOptions spaces{'=', ' ', true, '"', true};
    auto kv = ParseKeyValuePairs(R"(a="x y" b="q" c=" d=" e=1 e=2 plain)", spaces);
    EXPECT_EQ(kv["b"], "q");
    EXPECT_EQ(kv["a"], "\"x");  // cut at the pair separator before quotes are looked at
    EXPECT_EQ(kv["c"], "\"");   // a lone quote stays
    EXPECT_EQ(kv["d"], "\"");
    EXPECT_EQ(kv["e"], "2");
    EXPECT_EQ(kv.count("plain"), 0u);
    EXPECT_EQ(kv.count("y\""), 0u);
    KVParseOptions keep{'=', ' ', false, '"', false};
    auto all = ParseKeyValuePairs("k=\"v\" plain", keep);
    EXPECT_EQ(all["k"], "\"v\"");
    EXPECT_EQ(all.count("plain"), 1u);
    EXPECT_TRUE(ParseKeyValuePairs("", keep).empty());
    KVParseOptions nul{'=', '\0', false, '"', true};
    auto ev = ParseKeyValuePairs(std::string("add@/x\0ACTION=add\0DEVTYPE=disk", 30), nul);
    EXPECT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev["DEVTYPE"], "disk");
}

TEST(EventDispatcher, OneShotAndPersistentReadRegistrations) {
    CEventDispatcherService dispatcher;
    dispatcher.Start();
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0, fds), 0);
    std::atomic<int> once{0}, many{0};
    auto [ok1, id1] = dispatcher.RegisterReadEvent(fds[0], false, [&] {
        char c;
        (void)!::read(fds[0], &c, 1);
        ++once;
    });
    ASSERT_TRUE(ok1);
    (void)!::write(fds[1], "a", 1);
    (void)!::write(fds[1], "b", 1);
    ASSERT_TRUE(eventually([&] { return once == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(once, 1);
    EXPECT_TRUE(dispatcher.UnregisterEvent(id1));  // stayed until unregistered
    EXPECT_FALSE(dispatcher.UnregisterEvent(id1));

    auto [ok2, id2] = dispatcher.RegisterReadEvent(fds[0], true, [&] {
        char c;
        (void)!::read(fds[0], &c, 1);
        ++many;
    });
    ASSERT_TRUE(ok2);
    EXPECT_EQ(id2, id1);  // the lowest free identifier comes back
    (void)!::write(fds[1], "c", 1);
    ASSERT_TRUE(eventually([&] { return many == 2; }));

    std::atomic<int> ticks{0};
    auto timer = std::make_unique<SEventContext>();
    timer->kind = SEventContext::Timer;
    timer->timeoutMicroseconds = 1000;
    timer->callback = [&] { ++ticks; };
    EXPECT_TRUE(dispatcher.RegisterEvent(std::move(timer)).first);
    ASSERT_TRUE(eventually([&] { return ticks == 1; }));
    dispatcher.Stop();
    EXPECT_FALSE(dispatcher.UnregisterEvent(id2));  // OnStop removed every registration
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(EventDispatcher, StopRightAfterStartIsNotLost) {
    for (int i = 0; i < 20; ++i) {
        CEventDispatcherService dispatcher;
        dispatcher.Start();
        dispatcher.Stop();
    }
}

TEST(FdGuard, KeepsADescriptorThatIsStillRegistered) {
    int closed = -1;
    {
        FdResourceGuard guard(42, [&](int fd) { closed = fd; });
        guard.AddUse();
    }
    EXPECT_EQ(closed, -1);
    {
        FdResourceGuard guard(43, [&](int fd) { closed = fd; });
    }
    EXPECT_EQ(closed, 43);
}

TEST(UsbMonitor, KernelMessagesAndStorageLogBecomeEvents) {
    TempDeviceRoot root;
    CUsbDriveMonitorService monitor(nullptr);
    std::vector<SUsbEvent> events;
    for (const auto& m : stickOnPort2()) {
        if (auto e = monitor.ParseLinuxUeventMessage(m)) {
            events.push_back(*e);
        }
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (SUsbEvent{0, UsbPort2, 1, 0, 3}));
    EXPECT_EQ(events[1], (SUsbEvent{1, UsbPort2, 0, 0, 0}));
    auto [found, node, parts] = monitor.FindDrive(UsbPort2);
    ASSERT_TRUE(found);
    EXPECT_EQ(node, "/dev/block/sda");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].volumeId, "8,2");
    EXPECT_FALSE(std::get<0>(monitor.FindDrive(UsbPort1)));

    // The check line fills in the partition; its state is already "checking".
    EXPECT_FALSE(monitor.ParseAndroidLogcatMessage(
        "I vold    : public:8,1: TYPE=\"vfat\" UUID=\"1234-ABCD\" LABEL=\"STICK\""));
    auto p1 = monitor.FindPartition(UsbPort2, 1);
    ASSERT_TRUE(p1.first);
    EXPECT_EQ(p1.second.uuid, "1234-ABCD");
    EXPECT_EQ(p1.second.label, "STICK");
    EXPECT_EQ(p1.second.fsType, "vfat");
    EXPECT_EQ(p1.second.mountPath, "/storage/1234-ABCD");
    auto mounted = monitor.ParseAndroidLogcatMessage("I StorageManagerService: public:8,1 mounted");
    ASSERT_TRUE(mounted);
    EXPECT_EQ(*mounted, (SUsbEvent{1, UsbPort2, 0, 1, 2}));
    EXPECT_FALSE(monitor.ParseAndroidLogcatMessage("I StorageManagerService: public:8,1 mounted"));
    auto failed = monitor.ParseAndroidLogcatMessage("I StorageManagerService: public:8,2 unmountable");
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, (SUsbEvent{1, UsbPort2, 0, 2, 1}));
    // "unmounted" holds the text "mounted".
    auto un = monitor.ParseAndroidLogcatMessage("I StorageManagerService: public:8,2 unmounted");
    ASSERT_TRUE(un);
    EXPECT_EQ(un->state, 2);

    // Other devices, other actions, bad partition numbers.
    EXPECT_FALSE(monitor.ParseLinuxUeventMessage(
        uevent("add", "/devices/platform/other/usb1/1-1", {"SUBSYSTEM=usb", "DEVTYPE=usb_device"})));
    EXPECT_FALSE(monitor.ParseLinuxUeventMessage(uevent("change", kPort2, {"DEVTYPE=usb_device"})));
    EXPECT_FALSE(monitor.ParseLinuxUeventMessage(uevent(
        "add", kPort2 + "/x/sda9", {"SUBSYSTEM=block", "DEVTYPE=partition", "DEVNAME=sda9", "PARTN=9"})));
    EXPECT_FALSE(monitor.ParseLinuxUeventMessage(
        uevent("remove", kPort2 + "/x/sda", {"SUBSYSTEM=block", "DEVTYPE=disk", "DEVNAME=sda"})));
    EXPECT_TRUE(std::get<0>(monitor.FindDrive(UsbPort2)));

    auto removed =
        monitor.ParseLinuxUeventMessage(uevent("remove", kPort2, {"SUBSYSTEM=usb", "DEVTYPE=usb_device"}));
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, (SUsbEvent{0, UsbPort2, 0, 0, 3}));
    EXPECT_FALSE(std::get<0>(monitor.FindDrive(UsbPort2)));
    // Interfaces coming back while the device stayed: reconnected.
    auto again = monitor.ParseLinuxUeventMessage(
        uevent("add", kPort2 + "/2-1.1:1.0", {"SUBSYSTEM=usb", "DEVTYPE=usb_interface"}));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, (SUsbEvent{0, UsbPort2, 1, 0, 3}));
}

TEST(UsbMonitor, QueueHoldsSixtyThreeMessages) {
    CUsbDriveMonitorService monitor(nullptr);
    for (int i = 0; i < 63; ++i) {
        ASSERT_TRUE(monitor.SubmitLinuxUeventMessage("x"));
    }
    EXPECT_FALSE(monitor.SubmitLinuxUeventMessage("dropped"));
    EXPECT_FALSE(monitor.SubmitAndroidLogcatMessage("dropped"));
}

TEST(UsbMonitor, HotPlugThroughTheDispatcherAndTheLogListener) {
    TempDeviceRoot root;
    auto& emu = platform::emulatedCommandRunner();
    emu.clearRecords();
    auto& source = platform::emulatedUeventSource();
    platform::setUeventSource(&source);
    {
        core::CServiceManager services({});
        auto* monitor = services.GetUsbDeviceMonitor();
        std::mutex mutex;
        std::vector<SUsbEvent> events;
        monitor->AddEventHandler([&](SUsbEvent e) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(e);
        });
        monitor->Resume();
        auto count = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return events.size();
        };

        // Another process pretending to be the kernel is ignored.
        ASSERT_TRUE(source.inject(uevent("add", kPort2, {"SUBSYSTEM=usb", "DEVTYPE=usb_device"}), false));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(count(), 0u);

        for (const auto& m : stickOnPort2()) {
            ASSERT_TRUE(source.inject(m));
        }
        ASSERT_TRUE(eventually([&] { return count() == 2; }));
        EXPECT_TRUE(monitor->LogcatListenerRunning());
        auto logcats = 0;
        for (auto& r : emu.records()) {
            if (platform::programName(r) == "logcat") {
                EXPECT_EQ(r, (std::vector<std::string>{"logcat", "-s", "vold,", "StorageManagerService", "-T",
                                                       "1"}));
                ++logcats;
            }
        }
        EXPECT_EQ(logcats, 1);

        monitor->SubmitAndroidLogcatMessage("I StorageManagerService: public:8,1 mounted");
        ASSERT_TRUE(eventually([&] { return count() == 3; }));
        EXPECT_TRUE(monitor->LogcatListenerRunning());  // partition 2 still checking
        monitor->SubmitAndroidLogcatMessage("I StorageManagerService: public:8,2 mounted");
        ASSERT_TRUE(eventually([&] { return count() == 4; }));
        EXPECT_TRUE(eventually([&] { return !monitor->LogcatListenerRunning(); }));

        ASSERT_TRUE(source.inject(uevent("remove", kPort2, {"SUBSYSTEM=usb", "DEVTYPE=usb_device"})));
        ASSERT_TRUE(eventually([&] { return count() == 5; }));
        EXPECT_FALSE(std::get<0>(monitor->FindDrive(UsbPort2)));
    }
    platform::setUeventSource(nullptr);
}

TEST(UsbMonitor, ResetReauthorisesPresentPorts) {
    TempDeviceRoot root;
    std::filesystem::create_directories(root(CUsbDriveMonitorService::kPort1Path));
    platform::ManualClock clock;
    platform::setClock(&clock);
    CUsbDriveMonitorService monitor(nullptr);
    auto done = std::async(std::launch::async, [&] { monitor.ResetAllPorts(); });
    ASSERT_TRUE(eventually([&] { return clock.sleepers() == 1; }));
    EXPECT_EQ(root.readFile(std::string(CUsbDriveMonitorService::kPort1Path) + "/authorized"), "0\n");
    clock.advance(1s);
    done.get();
    EXPECT_EQ(root.readFile(std::string(CUsbDriveMonitorService::kPort1Path) + "/authorized"), "1\n");
    EXPECT_FALSE(root.exists(std::string(CUsbDriveMonitorService::kPort2Path) + "/authorized"));
    platform::setClock(nullptr);
}
