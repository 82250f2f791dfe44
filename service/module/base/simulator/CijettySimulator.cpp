#include "module/base/simulator/CijettySimulator.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

#include "platform/DeviceRoot.h"
#include "utils/config/CConfigure.h"
#include "utils/crypto/CAES.h"
#include "utils/crypto/CBuiltInKeys.h"
#include "utils/file/CFileHandler.h"

namespace fs = std::filesystem;

namespace {

// The web server's dump may only change the database it is applied to: no other file is
// attached and no code is loaded.
int importAuthorizer(void*, int action, const char* arg1, const char*, const char*, const char*) {
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
        return SQLITE_DENY;
    }
    if (action == SQLITE_FUNCTION && arg1 != nullptr && std::strcmp(arg1, "load_extension") == 0) {
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

SqlitePtr openDatabase(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return SqlitePtr(db);
}

bool fsyncFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb+");
    if (f == nullptr) {
        return false;
    }
    bool ok = ::fsync(fileno(f)) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace

CijettySimulator::CijettySimulator(CDeviceSimulatorHelper* helper, const std::string& helperStoreDir)
    : m_helper(helper) {
    m_saveDirPath = helperStoreDir + "/" + kStoreFolder;
    m_savePath.clear();
    spdlog::info("CijettySimulator::CijettySimulator m_saveDirPath:{}", m_saveDirPath);

    // The data once lived beside the models' folders; it now belongs to the running model.
    const std::string legacy = CConfigure().getSaveProcessorParamPath() + "/" + "/" + kStoreFolder;
    try {
        if (CFileHandler::FolderExist(legacy)) {
            if (CFileHandler::CopyFolder(legacy, m_saveDirPath)) {
                CFileHandler::RemoveFolder(legacy);
            } else {
                spdlog::error("CijettySimulator: legacy web data {} could not be copied; kept", legacy);
            }
        }
    } catch (const std::exception& e) {
        spdlog::error("CijettySimulator: legacy web data {} not moved: {}", legacy, e.what());
    }
}

bool CijettySimulator::loadParam() {
    std::lock_guard<std::mutex> lock(m_restoreMutex);
    loadSqlParam();
    loadCustomFonts();
    return false;
}

bool CijettySimulator::decipherDump() {
    const std::string binPath = m_saveDirPath + "/" + kCipheredDump;
    const std::string sqlPath = m_saveDirPath + "/" + kPlainDump;
    std::ifstream in(binPath, std::ios::binary);
    std::ofstream out(sqlPath, std::ios::binary | std::ios::trunc);
    if (!in) {
        std::printf("文件打开失败\n");
        return false;
    }
    const CAES cipher(CBuiltInKeys::parameterBackupKey());
    while (in) {
        uint8_t block[kCipherBlock] = {};
        in.read(reinterpret_cast<char*>(block), sizeof(block));
        const std::streamsize got = in.gcount();
        if (got <= 0) {
            break;
        }
        cipher.DeAes(block, static_cast<int32_t>(sizeof(block)));
        // The last block of a dump is padded with zero bytes.
        size_t length = static_cast<size_t>(got);
        if (block[kCipherBlock - 1] == 0) {
            length = static_cast<size_t>(std::find(block, block + kCipherBlock, 0) - block);
        }
        out.write(reinterpret_cast<const char*>(block), static_cast<std::streamsize>(length));
    }
    return true;
}

std::optional<long long> CijettySimulator::queryDatabaseVersion(const std::string& databasePath) {
    std::error_code ec;
    if (!fs::is_regular_file(databasePath, ec)) {
        return std::nullopt;
    }
    SqlitePtr db = openDatabase(databasePath, SQLITE_OPEN_READONLY);
    if (!db) {
        return std::nullopt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA user_version;", -1, &stmt, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    std::optional<long long> version;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        version = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return version;
}

std::optional<long long> CijettySimulator::dumpVersion(const std::string& firstLine) {
    const size_t at = firstLine.find(kVersionMarker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    size_t pos = at + std::strlen(kVersionMarker);
    size_t end = pos;
    while (end < firstLine.size() && std::isdigit(static_cast<unsigned char>(firstLine[end])) != 0) {
        ++end;
    }
    if (end == pos || end - pos > 18) {
        return std::nullopt;
    }
    return std::stoll(firstLine.substr(pos, end - pos));
}

bool CijettySimulator::importDump(const std::string& databasePath, const std::string& sqlText) {
    const std::string temporary = databasePath + ".import";
    std::error_code ec;
    fs::remove(temporary, ec);
    if (!CFileHandler::CopyFile(databasePath, temporary)) {
        spdlog::error("import sql base: database copy failed");
        return false;
    }
    bool ok = false;
    {
        SqlitePtr db = openDatabase(temporary, SQLITE_OPEN_READWRITE);
        if (db) {
            sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
            sqlite3_set_authorizer(db.get(), importAuthorizer, nullptr);
            char* error = nullptr;
            ok = sqlite3_exec(db.get(), sqlText.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
            if (!ok) {
                spdlog::error("import sql base: {}", error != nullptr ? error : "unknown error");
            }
            sqlite3_free(error);
            // A transaction the dump left open is not applied.
            if (ok && sqlite3_get_autocommit(db.get()) == 0) {
                spdlog::error("import sql base: the dump leaves a transaction open");
                ok = false;
            }
        }
    }
    if (ok) {
        ok = fsyncFile(temporary) && ::rename(temporary.c_str(), databasePath.c_str()) == 0;
    }
    if (!ok) {
        fs::remove(temporary, ec);
    }
    return ok;
}

int CijettySimulator::loadSqlParam() {
    spdlog::info("CSaveSqlBaseParam::loadParam()");
    if (!decipherDump()) {
        return 0;
    }
    const std::string database = platform::devicePath(kWebDatabase);
    const std::optional<long long> dbVersion = queryDatabaseVersion(database);
    spdlog::info("get sql base version is dbVersion:{}", dbVersion ? std::to_string(*dbVersion) : "");

    std::ifstream dump(m_saveDirPath + "/" + kPlainDump, std::ios::binary);
    std::string firstLine;
    const bool haveLine = static_cast<bool>(std::getline(dump, firstLine));
    const std::optional<long long> version = haveLine ? dumpVersion(firstLine) : std::nullopt;
    // Only a dump of exactly the database's version goes in; an unreadable database refuses.
    if (!dbVersion || !version || *version != *dbVersion) {
        spdlog::info("import sql base failed");
        spdlog::info("CSaveSqlBaseParam::loadParam() end");
        return 0;
    }
    // The version line is the backup side's note, not SQL.
    std::stringstream rest;
    rest << dump.rdbuf();
    if (importDump(database, rest.str())) {
        spdlog::info("import sql base success");
    } else {
        spdlog::error("import sql base failed");
    }
    spdlog::info("CSaveSqlBaseParam::loadParam() end");
    return 0;
}

bool CijettySimulator::loadCustomFonts() {
    const std::string source = m_saveDirPath + "/" + kFontsSubfolder;
    const std::string target = platform::devicePath(kWebFonts);
    if (!CFileHandler::FolderExist(source)) {
        spdlog::warn("CijettySimulator::loadCustomFonts FolderNotExist {}", source);
        return false;
    }
    try {
        // The copy goes to a temporary folder that replaces the target, so a failed copy leaves
        // the fonts there were.
        if (!CFileHandler::CopyFolder(source, target)) {
            spdlog::error("CijettySimulator::loadCustomFonts copy to {} failed", target);
            return true;
        }
    } catch (const std::exception& e) {
        spdlog::error("CijettySimulator::loadCustomFonts copy to {} failed: {}", target, e.what());
        return true;
    }
    CFileHandler::ChmodStandardTree(target);
    return true;
}
