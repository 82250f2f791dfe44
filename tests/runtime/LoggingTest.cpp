#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/log/CLog.h"
#include "support/TempDeviceRoot.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class CLogTest : public ::testing::Test {
  protected:
    void SetUp() override { CLog::init("Varduna", root.path()); }
    void TearDown() override { CLog::resetForTest(); }
    TempDeviceRoot root;
};

}  // namespace

TEST_F(CLogTest, FamiliesReachTheirFiles) {
    CLog::dev_info("dev only {}", 1);
    CLog::app_info("app and dev {}", 2);
    CLog::sys_error("everywhere {}", 3);
    CLog::sys_flush();
    std::string dev = readAll(root.path() + "/devlog.txt");
    std::string app = readAll(root.path() + "/applog.txt");
    std::string sys = readAll(root.path() + "/syslog.txt");
    EXPECT_NE(dev.find("dev only 1"), std::string::npos);
    EXPECT_NE(dev.find("app and dev 2"), std::string::npos);
    EXPECT_NE(dev.find("everywhere 3"), std::string::npos);
    EXPECT_EQ(app.find("dev only 1"), std::string::npos);
    EXPECT_NE(app.find("app and dev 2"), std::string::npos);
    EXPECT_EQ(sys.find("app and dev 2"), std::string::npos);
    EXPECT_NE(sys.find("everywhere 3"), std::string::npos);
    // The line pattern carries the device name and the level.
    EXPECT_NE(sys.find("] Varduna[error][th ID:"), std::string::npos);
}

TEST_F(CLogTest, SysErrorIsFlushedAtOnce) {
    CLog::sys_error("urgent");
    EXPECT_NE(readAll(root.path() + "/syslog.txt").find("urgent"), std::string::npos);
}

TEST_F(CLogTest, LoggerListPerFamily) {
    std::vector<std::shared_ptr<spdlog::logger>> loggers;
    CLog::getLogger(CLog::Sys, loggers);
    EXPECT_EQ(loggers.size(), 3u);
    CLog::getLogger(CLog::App, loggers);
    EXPECT_EQ(loggers.size(), 2u);
    CLog::getLogger(CLog::Dev, loggers);
    EXPECT_EQ(loggers.size(), 1u);
    CLog::getLogger(3, loggers);
    EXPECT_TRUE(loggers.empty());
}

TEST(CLogFallback, UnwritableFileFallsBackToConsole) {
    auto logger = CLog::createLogger("X", "/nonexistent-dir/sub/syslog.txt", 1024, 2);
    ASSERT_TRUE(logger);
    logger->info("still logs");
}
