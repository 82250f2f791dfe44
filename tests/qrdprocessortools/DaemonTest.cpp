#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/CommandRunner.h"
#include "support/RunningService.h"
#include "support/RunningTool.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;

namespace {

constexpr int kAnswerWaitMs = 30000;

// A UDP client socket bound to `address` (loopback unless given).
class UdpClient {
  public:
    explicit UdpClient(in_addr_t address = htonl(INADDR_LOOPBACK)) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    }
    ~UdpClient() { ::close(m_fd); }
    void send(const std::string& datagram, in_addr_t to, uint16_t port) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = to;
        peer.sin_port = htons(port);
        ::sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof(peer));
    }
    std::optional<std::string> receive(int waitMs) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1) {
            return std::nullopt;
        }
        char buf[2048];
        ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
        if (n < 0) {
            return std::nullopt;
        }
        return std::string(buf, static_cast<size_t>(n));
    }

  private:
    int m_fd = -1;
};

// A non-loopback IPv4 address of this machine, if it has one.
std::optional<in_addr_t> otherLocalAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::optional<in_addr_t> found;
    for (ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET) {
            auto addr = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
            if ((ntohl(addr) >> 24) != 127) {
                found = addr;
            }
        }
    }
    ::freeifaddrs(list);
    return found;
}

// The real daemon on its own device root and a free UDP port.
class DaemonTest : public ::testing::Test {
  protected:
    void start() {
        port = servicetest::freePort(SOCK_DGRAM);
        tool = std::make_unique<RunningTool>(
            QRDPROCESSOR_BINARY,
            std::vector<std::string>{"DEVICE_ROOT=" + root.path(), "DEVICE_EMULATED=1",
                                     "QRDPROCESSOR_UDP_PORT=" + std::to_string(port)},
            root.path() + "/console.txt", root.path() + "/stderr.txt");
        ASSERT_TRUE(tool->started);
        // The UDP server starts after the power-on sequence: once its port is bound, one answered
        // probe means the start is over (its "sync" is the last start-up record).
        ASSERT_TRUE(RunningTool::eventually([&] { return udpPortBound(port); }));
        ASSERT_EQ(ask("test loopback"), "test loopback");
    }

    static bool udpPortBound(uint16_t port) {
        char wanted[16];
        std::snprintf(wanted, sizeof(wanted), ":%04X ", port);
        std::ifstream in("/proc/net/udp");
        for (std::string line; std::getline(in, line);) {
            auto local = line.find(':', line.find(':') + 1);
            if (local != std::string::npos && line.compare(local, 6, wanted) == 0) {
                return true;
            }
        }
        return false;
    }

    std::optional<std::string> ask(const std::string& text) {
        UdpClient client;
        client.send(text, htonl(INADDR_LOOPBACK), port);
        return client.receive(kAnswerWaitMs);
    }

    Commands commands() {
        Commands out;
        std::ifstream in(root("/emulated/commands.log"));
        for (std::string line; std::getline(in, line);) {
            out.push_back(nlohmann::json::parse(line).get<std::vector<std::string>>());
        }
        return out;
    }

    // The commands recorded after the first `skip`.
    Commands commandsAfter(size_t skip) {
        auto all = commands();
        return Commands(all.begin() + static_cast<long>(std::min(skip, all.size())), all.end());
    }

    std::string property(const std::string& name) {
        auto j = nlohmann::json::parse(root.readFile("/emulated/properties.json"), nullptr, false);
        return j.is_object() && j.contains(name) ? j[name].get<std::string>() : std::string();
    }

    void setPowerLine(int level) {
        root.writeFile("/emulated/gpio_ctrl_power.json", "{\"43\":" + std::to_string(level) + "}");
    }

    void runningService(int pid) {
        root.writeFile("/emulated/processes.json", "{\"TrellanService\":" + std::to_string(pid) + "}");
    }

    // A tar.gz built by Python's tarfile from (name, content) members.
    void makePackage(const std::vector<std::pair<std::string, std::string>>& members) {
        std::string script = "import io, sys, tarfile\nt = tarfile.open(sys.argv[1], 'w:gz')\n";
        for (const auto& [name, content] : members) {
            script += "d = " + nlohmann::json(content).dump() + ".encode()\ni = tarfile.TarInfo(" +
                      nlohmann::json(name).dump() +
                      ")\ni.size = len(d)\ni.mode = 0o755\nt.addfile(i, io.BytesIO(d))\n";
        }
        script += "t.close()\n";
        root.writeFile("/pkg.py", script);
        fs::create_directories(root("/data/local/videoProcessor"));
        platform::RealCommandRunner runner;
        auto r = runner.run({"python3", root("/pkg.py"), root("/data/local/videoProcessor/update.tar.gz")});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    // A clean end: the sanitizers of a checked build would have made it fail.
    void TearDown() override {
        if (tool) {
            EXPECT_EQ(tool->stop(), 0);
        }
    }

    TempDeviceRoot root;
    uint16_t port = 0;
    std::unique_ptr<RunningTool> tool;
};

TEST_F(DaemonTest, TextCommandsAreAnsweredExactly) {
    start();
    struct Case {
        std::string datagram;
        std::string answer;
    };
    std::vector<Case> cases = {
        {"test loopback", "test loopback"},
        {"test loopback\n", "cmd str is invalid"},
        {"Test loopback", "cmd str is invalid"},
        {std::string("test loopback\0tail", 18), "test loopback"},
        {std::string("\0test loopback", 14), "cmd str is invalid"},
        {"start Vardo TrellanService", "start Vardo TrellanService ok"},
        {"start Varduna TrellanService", "start Varduna TrellanService ok"},
        {"start Tolvane TrellanService", "TrellanService upgrade done ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask(c.datagram), c.answer) << c.datagram;
    }
    // The last model chosen is the file's whole content.
    EXPECT_EQ(root.readFile("/data/local/videoProcessor/defaultConfig.json"), "{\"deviceId\":35}");

    // An empty datagram gets nothing: the next answer on the socket is the one of the next text.
    UdpClient client;
    client.send("", htonl(INADDR_LOOPBACK), port);
    client.send("test loopback", htonl(INADDR_LOOPBACK), port);
    EXPECT_EQ(client.receive(kAnswerWaitMs), "test loopback");
    EXPECT_NE(root.readFile("/stderr.txt").find("rcv timeout 0\n"), std::string::npos);
}

TEST_F(DaemonTest, AdbModelAndClearCommandsActThroughThePlatform) {
    root.writeFile("/data/local/videoProcessor/saveParam/a.json", "{}");
    root.writeFile("/data/local/videoProcessor/saveParam/sub/b.json", "{}");
    root.writeFile("/outside/keep.json", "keep");
    fs::create_symlink(root("/outside"), root("/data/local/videoProcessor/saveParam/link"));
    start();
    runningService(4321);
    size_t before = commands().size();

    EXPECT_EQ(ask("qrd adb on"), "set adb ok");
    EXPECT_EQ(property("service.adb.tcp.port"), "5555");
    EXPECT_EQ(ask("start Tolvane TrellanService"), "TrellanService upgrade done ok");
    EXPECT_EQ(root.readFile("/data/local/videoProcessor/defaultConfig.json"), "{\"deviceId\":35}");
    runningService(4400);
    EXPECT_EQ(ask("clear all data"), "clear all data ok");
    EXPECT_TRUE(fs::is_directory(root("/data/local/videoProcessor/saveParam")));
    EXPECT_TRUE(fs::is_empty(root("/data/local/videoProcessor/saveParam")));
    // The link went, not what it pointed to.
    EXPECT_EQ(root.readFile("/outside/keep.json"), "keep");

    Commands expected = {{"stop", "adbd"},
                         {"start", "adbd"},
                         {"sync"},
                         {"pgrep", "-x", "TrellanService"},
                         {"kill", "-9", "4321"},
                         {"sync"},
                         {"pgrep", "-x", "TrellanService"},
                         {"kill", "-9", "4400"},
                         {"sync"}};
    EXPECT_EQ(commandsAfter(before), expected);
}

TEST_F(DaemonTest, CommandsFromAnotherHostAreRefusedButLoopbackTestIsAnswered) {
    auto address = otherLocalAddress();
    if (!address) {
        GTEST_SKIP() << "no address besides loopback on this machine";
    }
    root.writeFile("/data/local/videoProcessor/saveParam/a.json", "{}");
    start();
    size_t before = commands().size();
    UdpClient client(*address);
    client.send("clear all data", *address, port);
    client.send("qrd adb on", *address, port);
    client.send("test loopback", *address, port);
    EXPECT_EQ(client.receive(kAnswerWaitMs), "test loopback");
    EXPECT_TRUE(fs::exists(root("/data/local/videoProcessor/saveParam/a.json")));
    EXPECT_EQ(property("service.adb.tcp.port"), "");
    EXPECT_EQ(commandsAfter(before), Commands({{"sync"}}));
}

TEST_F(DaemonTest, UpgradeInstallsTheGoodPackageAndStartsTheService) {
    root.writeFile("/system/bin/TrellanService", "old program");
    makePackage({{"upgrade.sh", "cp TrellanService /system/bin/\r\n"}, {"TrellanService", "new program"}});
    start();
    runningService(4321);
    size_t before = commands().size();

    EXPECT_EQ(ask("TrellanService upgrade done"), "TrellanService upgrade done ok");
    Commands expected = {{"pgrep", "-x", "TrellanService"},
                         {"mount", "-o", "rw,remount", "/dev/root", "/"},
                         {"kill", "-9", "4321"},
                         {"mount", "-o", "rw,remount", "/dev/root", "/"},
                         {"dos2unix", "upgrade.sh"},
                         {"sh", "upgrade.sh"},
                         {"setprop", "sys.qrd.boot_TrellanService", "1"},
                         {"mount", "-o", "ro,remount", "/dev/root", "/"},
                         {"sync"}};
    EXPECT_EQ(commandsAfter(before), expected);
    EXPECT_EQ(property("sys.qrd.boot_TrellanService"), "1");
    EXPECT_EQ(root.readFile("/data/local/videoProcessor/TrellanService.backup"), "old program");
    EXPECT_EQ(root.readFile("/data/local/videoProcessor/update/TrellanService"), "new program");
    EXPECT_FALSE(fs::exists(root("/data/local/videoProcessor/update.tar.gz")));
    // The script is only recorded here, so the program is back from the backup just made, and
    // runnable by all but writable by its owner only.
    EXPECT_EQ(root.readFile("/system/bin/TrellanService"), "old program");
    struct stat st {};
    ASSERT_EQ(::stat(root("/system/bin/TrellanService").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(DaemonTest, UpgradePackageWithAMemberOutsideTheFolderIsRefused) {
    root.writeFile("/system/bin/TrellanService", "old program");
    root.writeFile("/data/local/videoProcessor/update/stale.txt", "left from before");
    makePackage({{"upgrade.sh", "echo hi\n"}, {"../x", "escaped"}});
    start();
    runningService(4321);
    size_t before = commands().size();

    EXPECT_EQ(ask("TrellanService upgrade done"), "TrellanService upgrade done ok");
    auto after = commandsAfter(before);
    for (const auto& c : after) {
        EXPECT_NE(c.front(), "sh") << "the script of a refused package ran";
    }
    EXPECT_FALSE(fs::exists(root("/data/local/videoProcessor/x")));
    EXPECT_FALSE(fs::exists(root("/data/local/videoProcessor/update/stale.txt")));
    EXPECT_FALSE(fs::exists(root("/data/local/videoProcessor/update.tar.gz")));
    EXPECT_EQ(root.readFile("/system/bin/TrellanService"), "old program");
    EXPECT_EQ(property("sys.qrd.boot_TrellanService"), "1");
}

TEST_F(DaemonTest, UpgradeReportWithoutRunningServiceOrWithoutPackage) {
    root.writeFile("/system/bin/TrellanService", "program");
    start();
    size_t before = commands().size();
    EXPECT_EQ(ask("TrellanService upgrade done"), "TrellanService upgrade done ok");
    EXPECT_EQ(commandsAfter(before), Commands({{"pgrep", "-x", "TrellanService"}, {"sync"}}));

    runningService(4321);
    before = commands().size();
    EXPECT_EQ(ask("TrellanService upgrade done"), "TrellanService upgrade done ok");
    EXPECT_EQ(commandsAfter(before),
              Commands({{"pgrep", "-x", "TrellanService"}, {"kill", "-9", "4321"}, {"sync"}}));
    EXPECT_EQ(root.readFile("/system/bin/TrellanService"), "program");
}

TEST_F(DaemonTest, MissingProgramIsRestoredFromItsBackupsAtStart) {
    root.writeFile("/data/local/videoProcessor/TrellanService.backup", "backup program");
    root.writeFile("/data/local/videoProcessor/QRDDevice.so.backup", "backup library");
    start();
    EXPECT_EQ(root.readFile("/system/bin/TrellanService"), "backup program");
    EXPECT_EQ(root.readFile("/system/lib64/QRDDevice.so"), "backup library");
    struct stat st {};
    ASSERT_EQ(::stat(root("/system/bin/TrellanService").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    auto all = commands();
    EXPECT_NE(std::find(all.begin(), all.end(),
                        std::vector<std::string>{"mount", "-o", "rw,remount", "/dev/root", "/"}),
              all.end());
}

TEST_F(DaemonTest, PowerOnWithDeviceSwitchedOnThenPowerKeySwitchesItOff) {
    setPowerLine(0);
    start();
    Commands startup = {
        {"ifconfig", "eth0", "up"}, {"setprop", "sys.qrd.boot_TrellanService", "1"}, {"sync"}};
    EXPECT_EQ(commandsAfter(0), startup);
    EXPECT_EQ(property("sys.qrd.boot_TrellanService"), "1");
    ASSERT_EQ(root.readFile("/emulated/power_key.pid"), std::to_string(tool->pid) + "\n");

    size_t before = commands().size();
    ::kill(tool->pid, SIGUSR1);
    Commands expected = {{"sh", "-c", "echo off > /sys/class/drm/card0-DSI-1/status"},
                         {"setprop", "sys.qrd.boot_TrellanService", "0"}};
    for (const char* line : {"89", "90", "91", "92"}) {
        std::string n = line;
        expected.push_back({"sh", "-c", "echo " + n + " > /sys/class/gpio/export"});
        expected.push_back({"sh", "-c", "echo out > /sys/class/gpio/gpio" + n + "/direction"});
        expected.push_back({"sh", "-c", "echo 0 > /sys/class/gpio/gpio" + n + "/value"});
    }
    expected.push_back({"ifconfig", "eth0", "down"});
    ASSERT_TRUE(RunningTool::eventually([&] { return commandsAfter(before).size() >= expected.size(); }));
    EXPECT_EQ(commandsAfter(before), expected);
    EXPECT_EQ(expected.size(), 15u);
    auto levels = nlohmann::json::parse(root.readFile("/emulated/gpio_ctrl_power.json"));
    EXPECT_EQ(levels["43"], 1);
    EXPECT_EQ(levels["44"], 1);
    EXPECT_EQ(root.readFile("/sys/class/drm/card0-DSI-1/status"), "off\n");
    EXPECT_EQ(root.readFile("/sys/class/gpio/gpio92/value"), "0\n");
    EXPECT_EQ(property("sys.qrd.boot_TrellanService"), "0");
    EXPECT_EQ(tool->stop(), 0);
}

TEST_F(DaemonTest, PowerOnWithDeviceSwitchedOffThenPowerKeyRebootsWithTheBootFlag) {
    setPowerLine(1);
    runningService(4321);
    // Byte 0 belongs to the device service; byte 1 is the daemon's boot flag.
    root.writeFile("/emulated/vendor_storage/15.bin", std::string("\x07\x01", 2) + std::string(30, '\0'));
    start();
    Commands startup = {{"ifconfig", "eth0", "down"},
                        {"pgrep", "-x", "TrellanService"},
                        {"kill", "-9", "4321"},
                        {"setprop", "sys.qrd.boot_TrellanService", "0"},
                        {"sync"}};
    EXPECT_EQ(commandsAfter(0), startup);
    std::string item = root.readFile("/emulated/vendor_storage/15.bin");
    ASSERT_EQ(item.size(), 32u);
    EXPECT_EQ(item[0], 7);
    EXPECT_EQ(item[1], 0);

    size_t before = commands().size();
    ::kill(tool->pid, SIGUSR1);
    Commands expected = {{"setprop", "sys.qrd.boot_TrellanService", "1"}, {"busybox", "reboot", "-f"}};
    ASSERT_TRUE(RunningTool::eventually([&] { return commandsAfter(before).size() >= expected.size(); }));
    EXPECT_EQ(commandsAfter(before), expected);
    item = root.readFile("/emulated/vendor_storage/15.bin");
    EXPECT_EQ(item[0], 7);
    EXPECT_EQ(item[1], 1);
}

TEST_F(DaemonTest, BoardVariantInputSelectsThePlainStart) {
    root.writeFile("/emulated/gpio.json", "{\"151\":1}");
    start();
    EXPECT_EQ(commandsAfter(0), Commands({{"ifconfig", "eth0", "up"}, {"sync"}}));
    EXPECT_FALSE(fs::exists(root("/emulated/power_key.pid")));
    EXPECT_EQ(property("sys.qrd.boot_TrellanService"), "");
}

TEST_F(DaemonTest, LogFileHoldsTheVersionLine) {
    start();
    EXPECT_EQ(tool->stop(), 0);
    std::string log = root.readFile("/data/local/videoProcessor/logs/qrdprocessor.log");
    EXPECT_NE(log.find("[qrdprocessor] [info] main start"), std::string::npos) << log;
    EXPECT_NE(log.find("ARM_VERSION_H:1,ARM_VERSION_L:0, SVN Version:889"), std::string::npos) << log;
    EXPECT_NE(log.find("set device OK"), std::string::npos);
}

}  // namespace
