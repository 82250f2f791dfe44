#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "platform/Gpio.h"
#include "platform/Properties.h"
#include "support/TempDeviceRoot.h"

using namespace std::chrono_literals;

TEST(DeviceRoot, JoinsRootAndDevicePaths) {
    TempDeviceRoot root;
    EXPECT_EQ(platform::devicePath("/dev/spi_device"), root.path() + "/dev/spi_device");
    EXPECT_EQ(platform::devicePath("relative/x"), "relative/x");
    platform::setDeviceRoot("/");
    EXPECT_EQ(platform::devicePath("/tmp/my_program.lock"), "/tmp/my_program.lock");
    platform::setDeviceRoot(root.path() + "///");
    EXPECT_EQ(platform::devicePath("/a"), root.path() + "/a");
}

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporary) {
    TempDeviceRoot root;
    std::string path = root("/data/x/file.json");
    ASSERT_TRUE(platform::writeFileAtomic(path, "first"));
    ASSERT_TRUE(platform::writeFileAtomic(path, "second"));
    std::string content;
    ASSERT_TRUE(platform::readWholeFile(path, content));
    EXPECT_EQ(content, "second");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(root("/data/x"))) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // A folder in the way: the write fails and reports it.
    std::filesystem::create_directories(root("/data/dir"));
    EXPECT_FALSE(platform::writeFileAtomic(root("/data/dir"), "x"));
}

// Two writes of one file at once each have their own temporary: the file always holds one of
// the two contents whole, never a mix or a cut one.
TEST(AtomicFile, ConcurrentWritesOfOneFileNeverTearIt) {
    TempDeviceRoot root;
    const std::string path = root("/data/x/file.json");
    const std::string a(200000, 'a');
    const std::string b(100000, 'b');
    std::atomic<bool> failed{false};
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 30; ++i) {
            if (!platform::writeFileAtomic(path, text)) {
                failed = true;
            }
        }
    };
    std::thread ta(writer, a);
    std::thread tb(writer, b);
    for (int i = 0; i < 60; ++i) {
        std::string content;
        if (platform::readWholeFile(path, content)) {
            EXPECT_TRUE(content == a || content == b) << "torn file of " << content.size() << " bytes";
        }
    }
    ta.join();
    tb.join();
    EXPECT_FALSE(failed.load());
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(root("/data/x"))) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary is left behind";
}

TEST(AtomicFile, StaleTemporariesOfOtherRunsAreRemoved) {
    TempDeviceRoot root;
    const std::string path = root("/data/x/file.json");
    ASSERT_TRUE(platform::writeFileAtomic(path, "kept"));
    const std::string stale = path + ".tmp.1.1";
    const std::string oldStyle = path + ".tmp.1";
    const std::string ours = path + ".tmp." + std::to_string(::getpid()) + ".99";
    const std::string other = root("/data/x/other.json.tmp.1.1");
    for (const auto* f : {&stale, &oldStyle, &ours, &other}) {
        ASSERT_TRUE(platform::writeFileAtomic(*f, "half"));
    }
    platform::removeStaleTemporaries(path);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(oldStyle));
    EXPECT_TRUE(std::filesystem::exists(ours)) << "a write of this process may be under way";
    EXPECT_TRUE(std::filesystem::exists(other)) << "another file's temporaries are not touched";
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(CommandRunner, RealRunnerCapturesOutputExitCodeAndTimeout) {
    platform::RealCommandRunner runner;
    auto r = runner.run({"sh", "-c", "echo out; echo err >&2; exit 3"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.output.find("out"), std::string::npos);
    EXPECT_NE(r.output.find("err"), std::string::npos);

    auto missing = runner.run({"/nonexistent/tool"});
    EXPECT_TRUE(!missing.started || missing.exitCode == 127);

    auto slow = runner.run({"sleep", "5"}, [] {
        platform::CommandOptions o;
        o.timeout = 200ms;
        return o;
    }());
    EXPECT_TRUE(slow.timedOut);

    // Arguments reach the program as they are: no shell reads them.
    auto literal = runner.run({"echo", "$(id); rm -rf x"});
    EXPECT_EQ(literal.output, "$(id); rm -rf x\n");
}

TEST(CommandRunner, EmulatedRunnerRecordsAndMimics) {
    TempDeviceRoot root;
    platform::EmulatedCommandRunner runner;
    runner.run({"reboot"});
    auto set = runner.run({"setprop", "rw.test.key", "7"});
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_EQ(platform::properties().get("rw.test.key").value_or(""), "7");
    auto get = runner.run({"getprop", "rw.test.key"});
    EXPECT_EQ(get.output, "7\n");
    auto proc = runner.start({"tcpdump", "-i", "eth0"});
    ASSERT_TRUE(proc);
    EXPECT_TRUE(proc->running());
    proc->terminate();
    EXPECT_FALSE(proc->running());

    std::vector<std::vector<std::string>> expected = {
        {"reboot"}, {"setprop", "rw.test.key", "7"}, {"getprop", "rw.test.key"}, {"tcpdump", "-i", "eth0"}};
    EXPECT_EQ(runner.records(), expected);
}

TEST(Gpio, EmulatedLevelsPersistUnderTheRoot) {
    TempDeviceRoot root;
    auto& gpio = platform::gpio();
    int level = -1;
    ASSERT_TRUE(gpio.getLevel(83, level));
    EXPECT_EQ(level, 0);
    ASSERT_TRUE(gpio.setLevel(83, 1));
    ASSERT_TRUE(gpio.getLevel(83, level));
    EXPECT_EQ(level, 1);
    EXPECT_NE(root.readFile("/emulated/gpio.json").find("\"83\":1"), std::string::npos);
}

TEST(ManualClock, SleepersWakeOnlyWhenTimeIsAdvanced) {
    platform::ManualClock clock;
    std::atomic<bool> woke{false};
    std::thread t([&] {
        clock.sleepFor(10s);
        woke = true;
    });
    // Stepped only once the sleeper's deadline is set: a step before would push it out of reach.
    while (clock.blockedSleepers() == 0) {
        std::this_thread::sleep_for(1ms);
    }
    clock.advance(9s);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woke.load());
    clock.advance(1s);
    t.join();
    EXPECT_TRUE(woke.load());

    std::mutex m;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(m);
    auto start = clock.now();
    std::thread advancer([&] {
        while (clock.blockedSleepers() == 0) {
            std::this_thread::sleep_for(1ms);
        }
        clock.advance(5s);
    });
    EXPECT_FALSE(clock.waitFor(cv, lock, 5s, [] { return false; }));
    advancer.join();
    EXPECT_EQ(clock.now() - start, std::chrono::nanoseconds(5s));
}
