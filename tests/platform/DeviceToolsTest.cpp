#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/CommandRunner.h"
#include "platform/EmulatedTools.h"
#include "platform/Gpio.h"
#include "platform/PortOverride.h"
#include "platform/SignalThread.h"
#include "platform/StopEvent.h"
#include "platform/Sysfs.h"
#include "support/TempDeviceRoot.h"

using Commands = std::vector<std::vector<std::string>>;

TEST(EmulatedRunner, CommandLogHoldsOneJsonArrayPerLineAndProcessToolsUseTheTable) {
    TempDeviceRoot root;
    platform::EmulatedCommandRunner runner;
    root.writeFile("/emulated/processes.json", R"({"TrellanService":4321,"other":5})");
    auto found = runner.run({"pgrep", "-x", "TrellanService"});
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.output, "4321\n");
    EXPECT_EQ(runner.run({"pgrep", "-x", "Trellan"}).exitCode, 1);
    EXPECT_EQ(runner.run({"kill", "-9", "4321"}).exitCode, 0);
    EXPECT_EQ(runner.run({"pgrep", "-x", "TrellanService"}).exitCode, 1);
    EXPECT_EQ(runner.run({"kill", "-9", "4321"}).exitCode, 1);
    runner.start({"tcpdump", "say \"hi\"\n"});
    EXPECT_EQ(root.readFile("/emulated/commands.log"),
              "[\"pgrep\",\"-x\",\"TrellanService\"]\n"
              "[\"pgrep\",\"-x\",\"Trellan\"]\n"
              "[\"kill\",\"-9\",\"4321\"]\n"
              "[\"pgrep\",\"-x\",\"TrellanService\"]\n"
              "[\"kill\",\"-9\",\"4321\"]\n"
              "[\"tcpdump\",\"say \\\"hi\\\"\\n\"]\n");
    EXPECT_EQ(root.readFile("/emulated/processes.json"), R"({"other":5})");
}

TEST(Sysfs, WritesArePlainShellLinesThatTheEmulationPutsInTheFakeTree) {
    TempDeviceRoot root;
    auto command = platform::sysfsWriteCommand("off", "/sys/class/drm/card0-DSI-1/status");
    EXPECT_EQ(command,
              std::vector<std::string>({"sh", "-c", "echo off > /sys/class/drm/card0-DSI-1/status"}));
    platform::EmulatedCommandRunner runner;
    EXPECT_EQ(runner.run(command).exitCode, 0);
    EXPECT_EQ(root.readFile("/sys/class/drm/card0-DSI-1/status"), "off\n");
    EXPECT_EQ(platform::readSysfsWord("/sys/class/drm/card0-DSI-1/status"), "off");
    EXPECT_FALSE(platform::readSysfsWord("/sys/class/net/eth9/operstate"));

    // Nothing but a plain value into a fixed attribute path ever reaches the shell.
    for (const auto& [value, path] :
         std::vector<std::pair<std::string, std::string>>{{"1; reboot", "/sys/class/gpio/export"},
                                                          {"$(id)", "/sys/class/gpio/export"},
                                                          {"", "/sys/class/gpio/export"},
                                                          {"1", "/sys/../etc/passwd"},
                                                          {"1", "/etc/passwd"},
                                                          {"1", "/sys/class/gpio/export x"}}) {
        EXPECT_TRUE(platform::sysfsWriteCommand(value, path).empty()) << value << " " << path;
    }
    // Other shell lines are recorded and not run.
    EXPECT_EQ(runner.run({"sh", "-c", "echo x > /tmp/outside"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(root("/tmp/outside")));
}

TEST(CommandRunner, RealRunnerStartsInTheGivenFolder) {
    TempDeviceRoot root;
    std::filesystem::create_directories(root("/work"));
    platform::RealCommandRunner runner;
    platform::CommandOptions options;
    options.workingDirectory = root("/work");
    auto r = runner.run({"pwd"}, options);
    EXPECT_EQ(r.output, std::filesystem::canonical(root("/work")).string() + "\n");
}

TEST(Gpio, PowerControlLevelsLiveBesideTheOthers) {
    TempDeviceRoot root;
    ASSERT_TRUE(platform::powerGpio().setLevel(43, 1));
    int level = -1;
    ASSERT_TRUE(platform::powerGpio().getLevel(43, level));
    EXPECT_EQ(level, 1);
    ASSERT_TRUE(platform::gpio().getLevel(43, level));
    EXPECT_EQ(level, 0);
    EXPECT_EQ(root.readFile("/emulated/gpio_ctrl_power.json"), R"({"43":1})");
}

TEST(PortOverride, OnlyAPortNumberMovesThePort) {
    struct Case {
        const char* value;
        int port;
    };
    for (const auto& c : std::vector<Case>{{nullptr, 8899},
                                           {"", 8899},
                                           {"18899", 18899},
                                           {"0", 8899},
                                           {"65536", 8899},
                                           {"12ab", 8899},
                                           {"-5", 8899},
                                           {"65535", 65535}}) {
        if (c.value == nullptr) {
            ::unsetenv("TRELLAN_TEST_PORT");
        } else {
            ::setenv("TRELLAN_TEST_PORT", c.value, 1);
        }
        EXPECT_EQ(platform::portFromEnvironment("TRELLAN_TEST_PORT", 8899), c.port)
            << (c.value ? c.value : "unset");
    }
    ::unsetenv("TRELLAN_TEST_PORT");
}

TEST(SignalThread, SignalsArriveOnTheThreadInOrderAndStopEndsIt) {
    // The signal must be blocked in every thread, so the process must not have others yet.
    size_t threads = 0;
    for (auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++threads;
    }
    if (threads != 1) {
        GTEST_SKIP() << "other threads run in this process";
    }
    platform::SignalThread::block({SIGUSR2});
    std::vector<int> seen;
    std::atomic<int> count{0};
    platform::SignalThread thread;
    ASSERT_TRUE(thread.start({SIGUSR2}, [&](int signal) {
        seen.push_back(signal);
        ++count;
    }));
    ::kill(::getpid(), SIGUSR2);
    for (int i = 0; i < 2000 && count.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    thread.stop();
    EXPECT_EQ(seen, std::vector<int>({SIGUSR2}));
}

TEST(StopEvent, WaitEndsOnDataOnStopAndOnAClosedPeer) {
    platform::StopEvent stop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_EQ(platform::waitReadable(fds[0], stop, 0), platform::WaitResult::TimedOut);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_EQ(platform::waitReadable(fds[0], stop), platform::WaitResult::Readable);
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::close(fds[1]);
    EXPECT_EQ(platform::waitReadable(fds[0], stop), platform::WaitResult::Closed);
    stop.set();
    EXPECT_TRUE(stop.isSet());
    EXPECT_EQ(platform::waitReadable(fds[0], stop), platform::WaitResult::Stopped);
    ::close(fds[0]);
}
