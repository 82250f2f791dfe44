#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/CommandRunner.h"
#include "support/RunningService.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kLogDir = "/data/local/videoProcessor/logs";

// Lays the root out as the README's run command does (chassis, GPIO levels 1,1,0,1, device data).
void seedAsTheRunCommand(TempDeviceRoot& root) {
    platform::RealCommandRunner runner;
    auto r = runner.run({"bash", servicetest::sourceDir() + "/scripts/seed-devroot.sh", root.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

bool waitUntil(const std::function<bool()>& cond, std::chrono::seconds limit = 60s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (cond()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return cond();
}

// Holds the start gate's lock file as another process would.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~LockHolder() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool locked = false;

  private:
    int m_fd = -1;
};

// "[stamp] <device name>[info][th ID:n] " followed by the message: the line form of every log.
std::string linePrefix(const std::string& deviceName) {
    return R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] )" + deviceName + R"(\[info\]\[th ID:\d+\] )";
}

}  // namespace

TEST(ServiceStart, RunCommandLayoutWritesTheBannerToEveryLogAndKeepsTheStartLock) {
    RunningService service(seedAsTheRunCommand);
    ASSERT_TRUE(service.started);
    ASSERT_TRUE(waitUntil([&] { return servicetest::tcpPortOpen(service.tcpPort); }))
        << "the service opens its host port once it has passed the gate";

    const std::string logDir = service.root(kLogDir);
    EXPECT_TRUE(service.root.exists(std::string(kLogDir) + "/rotating.log"));
    // Every run starts visibly: two empty lines, then the build identity, under the device name
    // the GPIO lines 1,1,0,1 give.
    const std::regex banner("^" + linePrefix("Varduna") + "\n\n\n" + linePrefix("Varduna") +
                            "rk-ver: build time [^\n]+, git [^\n]+\n");
    for (const char* name : {"/syslog.txt", "/applog.txt", "/devlog.txt"}) {
        std::string text = service.root.readFile(std::string(kLogDir) + name);
        EXPECT_TRUE(std::regex_search(text, banner, std::regex_constants::match_continuous))
            << name << " starts with:\n"
            << text.substr(0, 300);
    }

    // A second copy started now would wait at its gate.
    LockHolder second(service.root("/tmp/my_program.lock"));
    EXPECT_FALSE(second.locked);

    EXPECT_EQ(service.stop(), 0);
    std::string rotating = service.root.readFile(std::string(kLogDir) + "/rotating.log");
    EXPECT_TRUE(
        std::regex_search(rotating, std::regex(linePrefix("Varduna") + "default logger log message " +
                                               std::regex_replace(logDir, std::regex(R"([.+])"), R"(\$&)"))));
    EXPECT_NE(rotating.find("TrellanService exited!!!"), std::string::npos);
}

TEST(ServiceStart, AnotherHolderOfTheLockFileKeepsEveryHostChannelClosed) {
    std::unique_ptr<LockHolder> holder;
    RunningService service([&](TempDeviceRoot& root) {
        seedAsTheRunCommand(root);
        holder = std::make_unique<LockHolder>(root("/tmp/my_program.lock"));
    });
    ASSERT_TRUE(holder->locked);
    ASSERT_TRUE(service.started);

    // The refusal reaches the default logger's file with its periodic flush.
    const std::string rotatingLog = std::string(kLogDir) + "/rotating.log";
    ASSERT_TRUE(waitUntil([&] {
        return service.root.readFile(rotatingLog).find("lock file have lock,can not use") !=
               std::string::npos;
    }));
    // The banner is written before the gate; nothing behind the gate runs.
    EXPECT_NE(service.root.readFile(std::string(kLogDir) + "/syslog.txt").find("rk-ver: build time "),
              std::string::npos);
    EXPECT_FALSE(servicetest::tcpPortOpen(service.tcpPort));
    EXPECT_EQ(service.root.readFile(rotatingLog).find("lockProgramFileWait,LINE=65"), std::string::npos);
    service.stop();
}
