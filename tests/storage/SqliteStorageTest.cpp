#include <filesystem>

#include <gtest/gtest.h>

#include "module/storage/CSqliteStorage.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "support/TempDeviceRoot.h"

namespace {

class SqliteStorageTest : public ::testing::Test {
  protected:
    SqliteStorageTest() { std::filesystem::create_directories(root("/data/local/videoProcessor")); }
    TempDeviceRoot root;
    std::string dbPath = root(CSqliteStorage::kDbPath);

    static OrreryLog::SLogInfoItem item(uint64_t ts, uint8_t level, uint8_t module, std::string ch,
                                        std::string en) {
        OrreryLog::SLogInfoItem i;
        i.timestamp = ts;
        i.level = level;
        i.module = module;
        i.descriptionCH = std::move(ch);
        i.descriptionEN = std::move(en);
        return i;
    }
};

TEST_F(SqliteStorageTest, SchemaIsExactAndReadableBySqlite3Tool) {
    {
        CSqliteStorage db;
        ASSERT_TRUE(db.isOpen());
        ASSERT_TRUE(db.insertMonitorData(5, 1, std::string("snapshot")));
    }
    CSqliteStorage again;  // reopening keeps the rows
    std::string out;
    EXPECT_TRUE(again.queryMonitorData(5, out));
    EXPECT_EQ(out, "snapshot");

    platform::RealCommandRunner runner;
    auto r = runner.run({"sqlite3", dbPath, ".schema"});
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(
        r.output,
        "CREATE TABLE monitorData (timestamp INTEGER PRIMARY KEY, monitorStatusCode CHAR NOT NULL,data_blob "
        "BLOB NOT NULL)WITHOUT ROWID;\n"
        "CREATE TABLE logInfoData (timestamp INTEGER NOT NULL, level INTEGER NOT NULL,module INTEGER NOT "
        "NULL,descriptionCH TEXT,descriptionEN TEXT);\n");
}

TEST_F(SqliteStorageTest, StoredSnapshotInflatesWithPythonsZlib) {
    std::string snapshot;
    for (int i = 0; i < 5000; ++i) {
        snapshot += "board " + std::to_string(i % 17) + " temperature " + std::to_string(i % 83) + "\n";
    }
    {
        CSqliteStorage db;
        ASSERT_TRUE(db.insertMonitorData(7, 1, snapshot));
    }
    platform::RealCommandRunner runner;
    auto r = runner.run({"python3", "-c",
                         "import sqlite3, sys, zlib\n"
                         "row = sqlite3.connect(sys.argv[1]).execute("
                         "'SELECT data_blob FROM monitorData WHERE timestamp = 7').fetchone()\n"
                         "sys.stdout.write(zlib.decompress(row[0]).decode())\n",
                         dbPath});
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, snapshot);
}

TEST_F(SqliteStorageTest, MonitorSnapshots) {
    CSqliteStorage db;
    const std::string big(300000, 'a');  // more than one zlib chunk
    ASSERT_TRUE(db.insertMonitorData(100, 2, big));
    EXPECT_FALSE(db.insertMonitorData(100, 3, std::string("dup")));      // primary key
    EXPECT_FALSE(db.insertMonitorData(101, 3, std::vector<uint8_t>{}));  // empty blob is NULL
    ASSERT_TRUE(db.insertMonitorData(102, 0, std::string("x")));

    std::string out = "untouched";
    EXPECT_TRUE(db.queryMonitorData(999, out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(db.queryMonitorData(100, out));
    EXPECT_EQ(out, big);

    std::map<uint64_t, uint8_t> codes{{1, 1}};
    EXPECT_TRUE(db.queryMonitorStatusCode(100, 102, codes));
    EXPECT_EQ(codes, (std::map<uint64_t, uint8_t>{{100, 2}, {102, 0}}));
    EXPECT_TRUE(db.queryMonitorStatusCode(200, 100, codes));
    EXPECT_TRUE(codes.empty());

    uint64_t start = 7;
    EXPECT_TRUE(db.queryMonitorDataStartTime(start));
    EXPECT_EQ(start, 100u);
    EXPECT_TRUE(db.clearMonitorData(100, 100));
    EXPECT_TRUE(db.queryMonitorDataStartTime(start));
    EXPECT_EQ(start, 102u);
    EXPECT_TRUE(db.clearMonitorDataFromTable());
    EXPECT_TRUE(db.queryMonitorDataStartTime(start));
    EXPECT_EQ(start, 0u);
}

TEST_F(SqliteStorageTest, DamagedSnapshotIsCaughtAndOversizedOutputRefused) {
    CSqliteStorage db;
    ASSERT_TRUE(db.insertMonitorData(1, 0, std::vector<uint8_t>{1, 2, 3, 4}));
    std::string out = "keep";
    EXPECT_FALSE(db.queryMonitorData(1, out));
    EXPECT_EQ(out, "keep");

    auto packed = CSqliteStorage::ZlibCompress(std::string(10000, 'z'));
    EXPECT_THROW(CSqliteStorage::ZlibDecompress(packed, 1000), std::runtime_error);
    EXPECT_EQ(CSqliteStorage::ZlibDecompress(packed), std::string(10000, 'z'));
    auto truncated = packed;
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(CSqliteStorage::ZlibDecompress(truncated), std::runtime_error);
}

TEST_F(SqliteStorageTest, LogQueryFiltersPagesAndBindsText) {
    CSqliteStorage db;
    for (int i = 1; i <= 41; ++i) {
        ASSERT_TRUE(db.insertLogInfo(item(1000 + i, i % 2 ? 3 : 4, 1, "ch", "en")));
    }
    ASSERT_TRUE(db.insertLogInfo(item(2000, 5, 2, "it's", "100%_done")));
    ASSERT_TRUE(db.insertLogInfo(item(2001, 5, 2, "its", "100xxdone")));

    struct Case {
        const char* what;
        OrreryLog::SLogQuerySettings q;
        int total, pages, page;
        std::vector<uint64_t> firstStamps;
    };
    auto q = [](uint64_t from, uint64_t to, int pageNum, int pageSize) {
        OrreryLog::SLogQuerySettings s;
        s.startDateTime = from;
        s.endDateTime = to;
        s.pageNum = pageNum;
        s.pageSize = pageSize;
        return s;
    };
    std::vector<Case> cases;
    cases.push_back({"page 3 of 20", q(1001, 1041, 3, 20), 41, 3, 3, {1001}});
    cases.push_back({"page 1 newest first", q(0, 5000, 1, 2), 43, 22, 1, {2001, 2000}});
    {
        auto s = q(0, 5000, 1, 100);
        s.levels = {3, 5};
        cases.push_back({"levels 3 and 5", s, 23, 1, 1, {2001, 2000, 1041}});
    }
    {
        auto s = q(0, 5000, 1, 20);
        s.customField = "it's";
        cases.push_back({"quote matched literally", s, 1, 1, 1, {2000}});
    }
    {
        auto s = q(0, 5000, 1, 20);
        s.customField = "%_";
        cases.push_back({"wildcards matched literally", s, 1, 1, 1, {2000}});
    }
    {
        auto s = q(0, 5000, 1, 20);
        s.customField = "x' OR '1'='1";
        cases.push_back({"injection finds nothing", s, 0, 0, 0, {}});
    }
    {
        auto s = q(0, 5000, 7, 20);
        s.modules = {2};
        s.queryAll = true;
        cases.push_back({"export: all rows, no paging fields", s, 2, 0, 0, {2001, 2000}});
    }
    cases.push_back({"negative page size is not unlimited", q(0, 5000, 1, -1), 43, 0, 1, {}});
    cases.push_back({"page number below 1 is page 1", q(0, 5000, -5, 1), 43, 43, 1, {2001}});

    for (const auto& c : cases) {
        OrreryLog::SLogQueryRsp rsp;
        EXPECT_TRUE(db.queryLogInfos(c.q, rsp));
        EXPECT_EQ(rsp.totalCount, c.total) << c.what;
        EXPECT_EQ(rsp.totalPages, c.pages) << c.what;
        EXPECT_EQ(rsp.currentPage, c.page) << c.what;
        if (!c.q.queryAll && c.q.pageSize >= 0 && c.total > 0) {
            EXPECT_LE(rsp.items.size(), static_cast<size_t>(c.q.pageSize)) << c.what;
        }
        ASSERT_GE(rsp.items.size(), c.firstStamps.size()) << c.what;
        for (size_t i = 0; i < c.firstStamps.size(); ++i) {
            EXPECT_EQ(rsp.items[i].timestamp, c.firstStamps[i]) << c.what;
        }
    }
    OrreryLog::SLogQueryRsp rsp;
    auto s = q(2000, 2000, 1, 20);
    ASSERT_TRUE(db.queryLogInfos(s, rsp));
    ASSERT_EQ(rsp.items.size(), 1u);
    EXPECT_EQ(rsp.items[0].descriptionCH, "it's");
    EXPECT_EQ(rsp.items[0].level, 5);
    EXPECT_EQ(rsp.items[0].module, 2);
}

TEST_F(SqliteStorageTest, PruningRemovesTheOldestTimestamp) {
    CSqliteStorage db;
    const int64_t limit = 5;
    auto count = [&] {
        OrreryLog::SLogQuerySettings s;
        s.endDateTime = 100000;
        OrreryLog::SLogQueryRsp rsp;
        db.queryLogInfos(s, rsp);
        return rsp.totalCount;
    };
    ASSERT_TRUE(db.insertLogInfo(item(10, 3, 1, "", "")));
    ASSERT_TRUE(db.insertLogInfo(item(10, 3, 1, "", "")));
    ASSERT_TRUE(db.insertLogInfo(item(11, 3, 1, "", "")));
    ASSERT_TRUE(db.insertLogInfo(item(12, 3, 1, "", "")));
    EXPECT_TRUE(db.deleteMoreThanRecord(limit));
    EXPECT_EQ(count(), 4);  // below the limit: nothing removed
    ASSERT_TRUE(db.insertLogInfo(item(13, 3, 1, "", "")));
    EXPECT_TRUE(db.deleteMoreThanRecord(limit));
    EXPECT_EQ(count(), 3);  // both rows of the oldest second went
    EXPECT_TRUE(db.clearLogInfoTable());
    EXPECT_EQ(count(), 0);
}

TEST_F(SqliteStorageTest, UnopenableDatabaseFailsCleanly) {
    CSqliteStorage db(root.path() + "/no/such/folder/x.db");
    EXPECT_FALSE(db.isOpen());
    std::string out;
    EXPECT_FALSE(db.insertMonitorData(1, 1, std::string("a")));
    EXPECT_FALSE(db.queryMonitorData(1, out));
    EXPECT_FALSE(db.insertLogInfo(item(1, 3, 1, "", "")));
    EXPECT_FALSE(db.deleteMoreThanRecord(1));
    OrreryLog::SLogQueryRsp rsp;
    EXPECT_TRUE(db.queryLogInfos({}, rsp));
    EXPECT_EQ(rsp.totalCount, 0);
}

}  // namespace
