#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "module/base/simulator/CijettySimulator.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"
#include "utils/crypto/CAES.h"
#include "utils/crypto/CBuiltInKeys.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultKey = "Tr3llan#HostLink";

// Enciphers a dump the way the backup side writes backup.bin: 16-byte blocks, the last one
// zero-padded.
std::string encipher(const std::string& plain, const std::string& key = kDefaultKey) {
    std::string data = plain;
    data.resize((data.size() + 15) / 16 * 16, '\0');
    CAES(key).EnAes(reinterpret_cast<uint8_t*>(data.data()), static_cast<int32_t>(data.size()));
    return data;
}

void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

std::vector<std::string> names(const std::string& path) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM fonts ORDER BY name", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class WebData : public ::testing::Test {
  protected:
    void SetUp() override {
        m_helperDir = m_root("/data/local/videoProcessor/Varduna");
        fs::create_directories(m_helperDir);
        m_db = m_root(CijettySimulator::kWebDatabase);
        fs::create_directories(fs::path(m_db).parent_path());
        exec(m_db, "CREATE TABLE fonts(name TEXT); INSERT INTO fonts VALUES('old'); PRAGMA user_version=3;");
    }
    std::string storeDir() const { return m_helperDir + "/backup_sql"; }
    void writeBackup(const std::string& plainDump, const std::string& key = kDefaultKey) {
        m_root.writeFile(storeDir().substr(m_root.path().size()) + "/backup.bin", encipher(plainDump, key));
    }

    TempDeviceRoot m_root;
    std::string m_helperDir;
    std::string m_db;
};

const char* kDump = "-- db_version=3\nDELETE FROM fonts; INSERT INTO fonts VALUES('restored');\n";

}  // namespace

TEST_F(WebData, DumpOfTheDatabasesVersionIsImportedOthersAreNot) {
    struct Case {
        const char* firstLine;
        bool imported;
    } cases[] = {
        {"-- db_version=3", true},   {"-- db_version=4", false},
        {"-- db_version=31", false},  // numbers compare exactly, not as text
        {"-- version 3", false},     {"", false},
    };
    for (const auto& c : cases) {
        exec(m_db, "DELETE FROM fonts; INSERT INTO fonts VALUES('old');");
        writeBackup(std::string(c.firstLine) +
                    "\nDELETE FROM fonts; INSERT INTO fonts VALUES('restored');\n");
        CijettySimulator web(nullptr, m_helperDir);
        CapturedLog log;
        EXPECT_FALSE(web.loadParam());
        EXPECT_EQ(names(m_db), std::vector<std::string>{c.imported ? "restored" : "old"}) << c.firstLine;
        EXPECT_EQ(log.contains("import sql base success"), c.imported) << c.firstLine;
        EXPECT_TRUE(log.contains("get sql base version is dbVersion:3"));
        EXPECT_FALSE(fs::exists(m_db + ".import"));
    }
}

TEST_F(WebData, UnreadableDatabaseVersionRefusesTheImport) {
    fs::remove(m_db);
    writeBackup(kDump);
    CijettySimulator web(nullptr, m_helperDir);
    CapturedLog log;
    web.loadSqlParam();
    EXPECT_TRUE(log.contains("import sql base failed"));
    EXPECT_FALSE(fs::exists(m_db)) << "nothing is created in place of a missing database";
}

TEST_F(WebData, FailingOrHostileDumpLeavesTheDatabaseUnchanged) {
    const std::string outside = m_root("/outside.db");
    const char* dumps[] = {
        // fails half-way: the first statement must not stay applied
        "-- db_version=3\nDELETE FROM fonts; INSERT INTO nosuchtable VALUES(1);\n",
        // would write a second file through ATTACH
        "-- db_version=3\nDELETE FROM fonts; ATTACH DATABASE 'OUTSIDE' AS x; CREATE TABLE x.t(a);\n",
        "-- db_version=3\nDELETE FROM fonts; SELECT load_extension('/tmp/evil.so');\n",
        // leaves its transaction open
        "-- db_version=3\nBEGIN; DELETE FROM fonts;\n",
    };
    for (std::string dump : dumps) {
        auto at = dump.find("OUTSIDE");
        if (at != std::string::npos) {
            dump.replace(at, 7, outside);
        }
        writeBackup(dump);
        CijettySimulator web(nullptr, m_helperDir);
        CapturedLog log;
        web.loadSqlParam();
        EXPECT_EQ(names(m_db), std::vector<std::string>{"old"}) << dump;
        EXPECT_TRUE(log.contains("import sql base failed")) << dump;
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(m_db + ".import"));
    }
}

TEST_F(WebData, DecipheringWritesBlocksUpToTheirPaddingAndUsesTheBackupKeySetting) {
    // 40 bytes of plain text: three blocks, the last from 8 bytes and 8 zero bytes.
    const std::string plain = "-- db_version=3\nSELECT 1;\n-- end-of-text--";
    ASSERT_EQ(plain.size(), 42u);
    const std::string forty = plain.substr(0, 40);
    writeBackup(forty);
    {
        CijettySimulator web(nullptr, m_helperDir);
        web.loadSqlParam();
    }
    EXPECT_EQ(m_root.readFile(storeDir().substr(m_root.path().size()) + "/backup.sql"), forty);

    const std::string key = "0123456789abcdef";
    m_root.writeFile(CBuiltInKeys::kSettingsFile, R"({"parameterBackupKey":"0123456789abcdef"})");
    writeBackup(kDump, key);
    CijettySimulator web(nullptr, m_helperDir);
    web.loadSqlParam();
    EXPECT_EQ(names(m_db), std::vector<std::string>{"restored"});
}

TEST_F(WebData, MissingBackupGivesAnEmptyDumpAndFontsStillComeBack) {
    const std::string fonts = storeDir() + "/ijetty/fonts";
    fs::create_directories(fonts + "/sub");
    m_root.writeFile(fonts.substr(m_root.path().size()) + "/a.ttf", "font-a");
    m_root.writeFile(fonts.substr(m_root.path().size()) + "/sub/b.ttf", "font-b");
    m_root.writeFile(std::string(CijettySimulator::kWebFonts) + "/stale.ttf", "stale");
    CijettySimulator web(nullptr, m_helperDir);
    web.loadParam();
    EXPECT_TRUE(fs::exists(storeDir() + "/backup.sql"));
    EXPECT_EQ(fs::file_size(storeDir() + "/backup.sql"), 0u);
    EXPECT_EQ(names(m_db), std::vector<std::string>{"old"});

    const std::string target = m_root(CijettySimulator::kWebFonts);
    EXPECT_EQ(m_root.readFile(std::string(CijettySimulator::kWebFonts) + "/a.ttf"), "font-a");
    EXPECT_FALSE(fs::exists(target + "/stale.ttf"));
    EXPECT_EQ(modeOf(target), 0755u);
    EXPECT_EQ(modeOf(target + "/sub"), 0755u);
    EXPECT_EQ(modeOf(target + "/a.ttf"), 0644u);
    EXPECT_EQ(modeOf(target + "/sub/b.ttf"), 0644u);

    fs::remove_all(fonts);
    CapturedLog log;
    EXPECT_FALSE(web.loadCustomFonts());
    EXPECT_TRUE(log.contains("CijettySimulator::loadCustomFonts FolderNotExist"));
    EXPECT_TRUE(fs::exists(target + "/a.ttf")) << "fonts stay when the backup has none";
}

TEST_F(WebData, LegacyFolderReplacesTheStoreFolderAndGoes) {
    const std::string legacy = CConfigure().getSaveProcessorParamPath() + "/backup_sql";
    fs::create_directories(legacy);
    m_root.writeFile(legacy.substr(m_root.path().size()) + "/backup.bin", "legacy");
    m_root.writeFile(storeDir().substr(m_root.path().size()) + "/other", "current");
    CijettySimulator web(nullptr, m_helperDir);
    EXPECT_EQ(web.getStoreDir(), storeDir());
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_EQ(m_root.readFile(storeDir().substr(m_root.path().size()) + "/backup.bin"), "legacy");
    EXPECT_FALSE(fs::exists(storeDir() + "/other"));
}
