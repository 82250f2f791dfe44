#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/Clock.h"
#include "runtime/app/CApplication.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kHeld = "lock file have lock,can not use";

// Another holder of the lock file: its own open file description, so its lock conflicts with the
// gate's even inside this process.
class OtherHolder {
  public:
    explicit OtherHolder(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherHolder() { release(); }
    void release() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    bool locked = false;

  private:
    int m_fd = -1;
};

// Whether a new holder could take the lock right now.
bool lockIsFree(const std::string& path) {
    OtherHolder probe(path);
    return probe.locked;
}

bool waitUntil(const std::function<bool()>& cond) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (cond()) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return cond();
}

struct ManualClockScope {
    ManualClockScope() { platform::setClock(&clock); }
    ~ManualClockScope() { platform::setClock(nullptr); }
    platform::ManualClock clock;
};

}  // namespace

TEST(StartGate, WaitsInTenSecondStepsWhileAnotherProcessHoldsTheLockThenKeepsIt) {
    TempDeviceRoot root;
    ManualClockScope time;
    CapturedLog log;
    const std::string lockPath = root(kProgramLockFile);
    OtherHolder other(lockPath);
    ASSERT_TRUE(other.locked);

    std::atomic<bool> passed{false};
    std::thread gate([&] {
        lockProgramFileWait();
        passed = true;
    });

    // One refusal per ten seconds, never one more before the period has passed.
    ASSERT_TRUE(waitUntil([&] { return log.count(kHeld) == 1 && time.clock.sleepers() == 1; }));
    time.clock.advance(9999ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.count(kHeld), 1);
    time.clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return log.count(kHeld) == 2 && time.clock.sleepers() == 1; }));
    EXPECT_FALSE(passed.load());

    // The holder lets go: the next attempt takes the gate.
    other.release();
    time.clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return passed.load(); }));
    gate.join();
    EXPECT_EQ(log.count(kHeld), 2);
    EXPECT_TRUE(log.contains("lockProgramFileWait,LINE=47"));
    EXPECT_TRUE(log.contains("lockProgramFileWait,LINE=65"));

    // The service keeps the lock while it runs: a second copy would wait at its gate.
    EXPECT_FALSE(lockIsFree(lockPath));
    struct stat st {};
    ASSERT_EQ(::lstat(lockPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0022, 0u) << "nobody else may write the lock file";
    releaseProgramFileLock();
    EXPECT_TRUE(lockIsFree(lockPath));
}

TEST(StartGate, LockFileThatCannotBeOpenedLeavesTheGateOpen) {
    TempDeviceRoot root;
    CapturedLog log;
    const std::string lockPath = root(kProgramLockFile);

    // A link planted at the lock file's name is not followed (nor is its target created).
    std::filesystem::create_symlink(root("/tmp/elsewhere"), lockPath);
    lockProgramFileWait();
    EXPECT_TRUE(log.contains("can not open lock file:" + lockPath));
    EXPECT_FALSE(root.exists("/tmp/elsewhere"));
    EXPECT_FALSE(log.contains(kHeld));
    releaseProgramFileLock();

    // No folder for the lock file at all: the same.
    std::filesystem::remove_all(root("/tmp"));
    log.clear();
    lockProgramFileWait();
    EXPECT_TRUE(log.contains("can not open lock file:" + lockPath));
    EXPECT_TRUE(log.contains("lockProgramFileWait,LINE=47"));
    releaseProgramFileLock();
}
