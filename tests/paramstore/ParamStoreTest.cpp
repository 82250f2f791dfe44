#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "TestParam.h"
#include "module/base/paramStore/CDualBackupParamStore.h"
#include "module/base/paramStore/StoreFileOps.h"
#include "platform/AtomicFile.h"
#include "platform/CommandRunner.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& path) {
    std::string s;
    platform::readWholeFile(path, s);
    return s;
}

void setMtime(const std::string& path, int64_t secondsFromNow) {
    auto t = fs::last_write_time(path);
    fs::last_write_time(path, t + std::chrono::seconds(secondsFromNow));
}

// `jq -cS .` rewrites the file compact with sorted keys; the store must already write exactly that.
bool isCompactAndSorted(const std::string& path) {
    platform::RealCommandRunner runner;
    platform::CommandOptions opts;
    auto r = runner.run({"jq", "-cS", ".", path}, opts);
    if (!r.started || r.exitCode != 0) {
        return false;
    }
    return r.output == readText(path) + "\n";
}

std::vector<std::string> filesEndingWith(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        auto p = e.path().string();
        if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(p);
        }
    }
    return out;
}

class ParamStoreTest : public ::testing::Test {
  protected:
    TempDeviceRoot root;
    std::string storeRoot = CConfigure().getSaveProcessorParamPath();
    std::string dir = storeRoot + "/og1";
    std::string primary = dir + "/ogParam.json";
    std::string backupBase = storeRoot + "Backup/og1/ogParam.json";
    std::string backup0 = backupBase + "_backup";
    std::string backup1 = backupBase + "_backup1";
};

TEST_F(ParamStoreTest, BackupBaseIsInTheParallelTree) {
    struct Case {
        std::string primary, root, base;
    } cases[] = {
        {"/data/local/videoProcessor/saveParam/og1/ogParam.json", "/data/local/videoProcessor/saveParam",
         "/data/local/videoProcessor/saveParamBackup/og1/ogParam.json"},
        {"/other/place/x.json", "/data/local/videoProcessor/saveParam", "/other/place/x.json"},
        {"/a/b.json", "", "Backup/a/b.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDualBackupParamStore::backupBaseOf(c.primary, c.root), c.base) << c.primary;
    }
    CTestParam p(dir, primary);
    EXPECT_EQ(CDualBackupParamStore(&p).getBackupDir(), backupBase);
}

TEST_F(ParamStoreTest, EmptyPathCreatesFolderAndWritesNothing) {
    CTestParam p(dir + "/empty", "");
    EXPECT_EQ(CDualBackupParamStore(&p).saveParam(), "");
    EXPECT_TRUE(fs::is_directory(dir + "/empty"));
    EXPECT_TRUE(fs::is_empty(dir + "/empty"));
}

TEST_F(ParamStoreTest, SavesRotateTheOlderBackupAndWriteCompactSortedJson) {
    CTestParam p(dir, primary);
    p.counter = 1;
    ASSERT_EQ(CDualBackupParamStore(&p).saveParam(), primary);
    EXPECT_TRUE(fs::exists(primary));
    EXPECT_TRUE(fs::exists(backup1));
    EXPECT_FALSE(fs::exists(backup0));
    EXPECT_EQ(readText(primary), R"({"alpha":"default","mid":{"a":1,"b":2},"zeta":1})");

    p.counter = 2;
    ASSERT_EQ(CDualBackupParamStore(&p).saveParam(), primary);
    EXPECT_TRUE(fs::exists(backup0));
    EXPECT_EQ(readText(backup0), readText(primary));
    EXPECT_NE(readText(backup1), readText(primary));
    for (const auto& f : {primary, backup0, backup1}) {
        EXPECT_TRUE(isCompactAndSorted(f)) << f;
    }

    // Equal seconds: "_backup1" is replaced; "_backup" only when strictly older.
    p.counter = 3;
    ASSERT_FALSE(CDualBackupParamStore(&p).saveParam().empty());
    EXPECT_EQ(readText(backup1), readText(primary));

    setMtime(backup0, -100);
    p.counter = 4;
    ASSERT_FALSE(CDualBackupParamStore(&p).saveParam().empty());
    EXPECT_EQ(readText(backup0), readText(primary));
    EXPECT_NE(readText(backup1), readText(primary));
}

TEST_F(ParamStoreTest, InvalidUtf8IsReplacedNotThrown) {
    CTestParam p(dir, primary);
    p.name = std::string(
        "ab\xff\xfe"
        "cd");
    ASSERT_EQ(CDualBackupParamStore(&p).saveParam(), primary);
    CTestParam q(dir, primary);
    ASSERT_TRUE(CDualBackupParamStore(&q).loadParam());
    EXPECT_EQ(q.name,
              "ab\xEF\xBF\xBD\xEF\xBF\xBD"
              "cd");
}

TEST_F(ParamStoreTest, FailedWriteLeavesBackupsAlone) {
    CTestParam p(dir, primary);
    p.counter = 7;
    ASSERT_FALSE(CDualBackupParamStore(&p).saveParam().empty());
    ASSERT_FALSE(CDualBackupParamStore(&p).saveParam().empty());
    const std::string b0 = readText(backup0), b1 = readText(backup1);

    // The primary's place is taken by a folder: the write cannot succeed.
    fs::remove(primary);
    fs::create_directories(primary + "/blocked");
    p.counter = 8;
    EXPECT_EQ(CDualBackupParamStore(&p).saveParam(), "");
    EXPECT_EQ(readText(backup0), b0);
    EXPECT_EQ(readText(backup1), b1);
}

TEST_F(ParamStoreTest, DamagedPrimaryIsRestoredFromNewerBackupAndQuarantined) {
    CTestParam p(dir, primary);
    p.counter = 1;
    CDualBackupParamStore(&p).saveParam();
    p.counter = 2;
    CDualBackupParamStore(&p).saveParam();
    setMtime(backup1, -50);  // "_backup" (counter 2) is the newer one

    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"truncated", readText(primary).substr(0, 10)},
        {"garbled", "\x01\x02garbage{"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        for (auto& e : filesEndingWith(dir, ".error")) {
            fs::remove(e);
        }
        platform::writeFileAtomic(primary, c.content);
        CTestParam q(dir, primary);
        ASSERT_TRUE(CDualBackupParamStore(&q).loadParam()) << c.what;
        EXPECT_EQ(q.counter, 2) << c.what;
        EXPECT_EQ(readText(primary), readText(backup0)) << c.what;
        auto quarantined = filesEndingWith(dir, ".error");
        ASSERT_EQ(quarantined.size(), 1u) << c.what;
        EXPECT_EQ(readText(quarantined[0]), c.content) << c.what;
        // path + 8-4-4-4-12 upper-case UUID + ".error"
        const std::string name = fs::path(quarantined[0]).filename().string();
        EXPECT_TRUE(std::regex_match(
            name, std::regex(R"(ogParam\.json[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\.error)")))
            << name;
    }
}

TEST_F(ParamStoreTest, OnlyUsableBackupIsUsedEvenWhenOlder) {
    CTestParam p(dir, primary);
    p.counter = 1;
    CDualBackupParamStore(&p).saveParam();  // -> _backup1
    p.counter = 2;
    CDualBackupParamStore(&p).saveParam();  // -> _backup
    setMtime(backup1, -50);
    platform::writeFileAtomic(backup0, "{\"zeta\":");
    fs::remove(primary);

    CTestParam q(dir, primary);
    ASSERT_TRUE(CDualBackupParamStore(&q).loadParam());
    EXPECT_EQ(q.counter, 1);
}

TEST_F(ParamStoreTest, NothingOnDiskOrRejectedContentFails) {
    CTestParam fresh(dir, primary);
    EXPECT_FALSE(CDualBackupParamStore(&fresh).loadParam());
    EXPECT_EQ(fresh.counter, 0);

    CTestParam p(dir, primary);
    p.counter = 5;
    CDualBackupParamStore(&p).saveParam();
    const std::string b1 = readText(backup1);
    CTestParam picky(dir, primary);
    picky.rejectAll = true;
    EXPECT_FALSE(CDualBackupParamStore(&picky).loadParam());
    EXPECT_EQ(readText(backup1), b1);
    EXPECT_TRUE(filesEndingWith(dir, ".error").empty());
}

TEST_F(ParamStoreTest, DirectReadQuarantinesOneCopyPerDamagedContent) {
    CTestParam p(dir, primary);
    nlohmann::json v;
    for (int round = 0; round < 2; ++round) {
        root.writeFile(primary.substr(root.path().size()), "{");
        EXPECT_FALSE(p.readParamFileToJson(primary, v));
        EXPECT_FALSE(fs::exists(primary));
        EXPECT_EQ(filesEndingWith(dir, ".error").size(), 1u) << round;
    }
    root.writeFile(primary.substr(root.path().size()), "[");
    EXPECT_FALSE(p.readParamFileToJson(primary, v));
    EXPECT_EQ(filesEndingWith(dir, ".error").size(), 2u);
}

TEST_F(ParamStoreTest, OldLayoutBackupsBesidePrimaryAreRemovedInsideRootOnly) {
    platform::writeFileAtomic(primary + "_backup", "{}");
    platform::writeFileAtomic(primary + "_backup1", "{}");
    CTestParam p(dir, primary);
    CDualBackupParamStore(&p).saveParam();
    EXPECT_FALSE(fs::exists(primary + "_backup"));
    EXPECT_FALSE(fs::exists(primary + "_backup1"));

    const std::string outside = root.path() + "/elsewhere/x.json";
    platform::writeFileAtomic(outside + "_backup", "{\"zeta\":9}");
    platform::writeFileAtomic(outside + "_backup1", "{\"zeta\":9}");
    setMtime(outside + "_backup", -100);
    CTestParam o(root.path() + "/elsewhere", outside);
    o.counter = 3;
    ASSERT_EQ(CDualBackupParamStore(&o).saveParam(), outside);
    EXPECT_EQ(readText(outside + "_backup"), readText(outside));
    EXPECT_EQ(readText(outside + "_backup1"), "{\"zeta\":9}");
}

// A child process saves in a tight loop and is killed at a random moment; whatever is on disk
// afterwards must load, and every file present must parse.
TEST_F(ParamStoreTest, KillDuringSaveBurstNeverLeavesAnUnloadableFile) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            CTestParam p(dir, primary);
            p.name = std::string(20000, 'x');  // large enough that a write takes a while
            for (int i = 0;; ++i) {
                p.counter = i;
                CDualBackupParamStore(&p).saveParam();
                if (i == 0) {
                    // The first save is whole: from here on there is something that must load.
                    char c = 1;
                    (void)!::write(ready[1], &c, 1);
                }
            }
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 60));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        for (const auto& f : {primary, backup0, backup1}) {
            if (fs::exists(f)) {
                EXPECT_TRUE(CDualBackupParamStore::isFileUsable(f)) << f;
            }
        }
        CTestParam q(dir, primary);
        EXPECT_TRUE(CDualBackupParamStore(&q).loadParam()) << round;
        EXPECT_EQ(q.name.size(), 20000u);
        EXPECT_TRUE(filesEndingWith(dir, ".error").empty());
    }
}

}  // namespace
