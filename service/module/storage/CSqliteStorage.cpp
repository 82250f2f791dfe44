#include "module/storage/CSqliteStorage.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <sqlite3.h>
#include <zlib.h>

#include "platform/DeviceRoot.h"
#include "runtime/log/CLog.h"

namespace {

// Compression level of the stored snapshots.
constexpr int kZlibLevel = 9;
// The escape character of the LIKE patterns of the log search.
constexpr char kLikeEscape = '\\';

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return Stmt();
    }
    return Stmt(raw);
}

std::string columnText(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
}

// The search text is matched literally: its own %, _ and escape characters are escaped.
std::string likePattern(const std::string& text) {
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == kLikeEscape) {
            out.push_back(kLikeEscape);
        }
        out.push_back(c);
    }
    out.push_back('%');
    return out;
}

}  // namespace

CSqliteStorage::CSqliteStorage() {
    const std::string path = platform::devicePath(kDbPath);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    init(path);
}

CSqliteStorage::CSqliteStorage(const std::string& dbPath) {
    init(dbPath);
}

CSqliteStorage::~CSqliteStorage() {
    if (m_sqlite3DataOp) {
        sqlite3_close_v2(m_sqlite3DataOp);
    }
}

void CSqliteStorage::init(const std::string& dbPath) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(dbPath.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        spdlog::error("openSqliteDB {} error!", dbPath);
        return;
    }
    m_sqlite3DataOp = db;
    spdlog::info("openSqliteDB {} success!", dbPath);
    if (!createMonitorDataTable(kMonitorTable)) {
        spdlog::error("createMonitorDataTable failed!");
        return;
    }
    spdlog::info("createMonitorDataTable success!");
    if (createLogInfoTable(kLogTable)) {
        spdlog::info("createLogInfoTable success!");
    } else {
        spdlog::error("createLogInfoTable failed!");
    }
}

bool CSqliteStorage::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_sqlite3DataOp, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        spdlog::error("sql str {} exec error:{}!", sql, err ? err : "");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool CSqliteStorage::createMonitorDataTable(const std::string& tableName) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!createMonitorDataTable failed");
        return false;
    }
    const std::string sql =
        "CREATE TABLE IF NOT EXISTS " + tableName +
        " (timestamp INTEGER PRIMARY KEY, monitorStatusCode CHAR NOT NULL,data_blob BLOB NOT "
        "NULL)WITHOUT ROWID;";
    spdlog::info("{} createTableSqlStr:{}", "createMonitorDataTable", sql);
    return exec(sql);
}

bool CSqliteStorage::createLogInfoTable(const std::string& tableName) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!createLogInfoTable failed");
        return false;
    }
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + tableName +
                            " (timestamp INTEGER NOT NULL, level INTEGER NOT NULL,module INTEGER NOT "
                            "NULL,descriptionCH TEXT,descriptionEN TEXT);";
    spdlog::info("{} createTableSqlStr:{}", "createLogInfoTable", sql);
    return exec(sql);
}

bool CSqliteStorage::insertMonitorData(uint64_t timestamp, uint8_t statusCode, const std::string& snapshot) {
    return insertMonitorData(timestamp, statusCode, ZlibCompress(snapshot));
}

bool CSqliteStorage::insertMonitorData(uint64_t timestamp, uint8_t statusCode,
                                       const std::vector<uint8_t>& blob) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!insertMonitorData failed!");
        return false;
    }
    const std::string sql = std::string("INSERT INTO ") + kMonitorTable +
                            " (timestamp, monitorStatusCode,data_blob) VALUES (?,?,?)";
    Stmt s = prepare(m_sqlite3DataOp, sql);
    if (!s) {
        spdlog::error("sqlite3_prepare_v2 {} failed!", sql);
        return false;
    }
    sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(timestamp));
    sqlite3_bind_int(s.get(), 2, statusCode);
    if (blob.empty()) {
        sqlite3_bind_null(s.get(), 3);
    } else {
        sqlite3_bind_blob(s.get(), 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    }
    return sqlite3_step(s.get()) == SQLITE_DONE;
}

bool CSqliteStorage::queryMonitorData(uint64_t timestamp, std::vector<uint8_t>& blob) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr! queryMonitorData failed!");
        return false;
    }
    const std::string sql =
        std::string("SELECT data_blob FROM ") + kMonitorTable + " WHERE timestamp = ? LIMIT 1;";
    Stmt s = prepare(m_sqlite3DataOp, sql);
    if (!s) {
        spdlog::error("prepare failed: {}", sqlite3_errmsg(m_sqlite3DataOp));
        return false;
    }
    sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(timestamp));
    if (sqlite3_step(s.get()) == SQLITE_ROW) {
        const void* data = sqlite3_column_blob(s.get(), 0);
        int size = sqlite3_column_bytes(s.get(), 0);
        if (data && size > 0) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            blob.assign(bytes, bytes + size);
        }
    }
    return true;
}

bool CSqliteStorage::queryMonitorData(uint64_t timestamp, std::string& snapshot) {
    std::vector<uint8_t> blob;
    bool ok = queryMonitorData(timestamp, blob);
    if (!blob.empty()) {
        try {
            snapshot = ZlibDecompress(blob);
        } catch (const std::exception& e) {
            spdlog::error("queryMonitorData snapshot {} unreadable: {}", timestamp, e.what());
            return false;
        }
    }
    return ok;
}

bool CSqliteStorage::queryMonitorStatusCode(uint64_t from, uint64_t to, std::map<uint64_t, uint8_t>& codes) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!{} failed!", "queryMonitorStatusCode");
        return false;
    }
    Stmt s =
        prepare(m_sqlite3DataOp, std::string("SELECT timestamp, monitorStatusCode FROM ") + kMonitorTable +
                                     " WHERE timestamp BETWEEN ? AND ? ORDER BY timestamp");
    if (!s) {
        return false;
    }
    sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(from));
    sqlite3_bind_int64(s.get(), 2, static_cast<sqlite3_int64>(to));
    codes.clear();
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        codes[static_cast<uint64_t>(sqlite3_column_int64(s.get(), 0))] =
            static_cast<uint8_t>(sqlite3_column_int(s.get(), 1));
    }
    return true;
}

bool CSqliteStorage::queryMonitorDataStartTime(uint64_t& start) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!{} failed!", "queryMonitorDataStartTime");
        return false;
    }
    Stmt s = prepare(m_sqlite3DataOp, std::string("SELECT MIN(timestamp) FROM ") + kMonitorTable);
    if (!s) {
        return false;
    }
    start = 0;
    if (sqlite3_step(s.get()) == SQLITE_ROW) {
        start = static_cast<uint64_t>(sqlite3_column_int64(s.get(), 0));
    }
    return true;
}

bool CSqliteStorage::clearMonitorDataFromTable() {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!{} failed", "clearMonitorDataFromTable");
        return false;
    }
    const std::string sql = std::string("DELETE FROM ") + kMonitorTable + ";";
    spdlog::info("{} clearMonitorDataFromTable:{}", "clearMonitorDataFromTable", sql);
    return exec(sql);
}

bool CSqliteStorage::clearMonitorData(uint64_t from, uint64_t to) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!{} failed", "clearMonitorData");
        return false;
    }
    Stmt s = prepare(m_sqlite3DataOp,
                     std::string("DELETE FROM ") + kMonitorTable + " WHERE timestamp BETWEEN ? AND ?;");
    if (!s) {
        return false;
    }
    sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(from));
    sqlite3_bind_int64(s.get(), 2, static_cast<sqlite3_int64>(to));
    sqlite3_step(s.get());
    return true;
}

bool CSqliteStorage::insertLogInfo(const OrreryLog::__tagLogInfoItem& item) {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!insertLogInfo failed!");
        return false;
    }
    const std::string sql = std::string("INSERT INTO ") + kLogTable +
                            " (timestamp,level,module,descriptionCH,descriptionEN) VALUES (?,?,?,?,?)";
    Stmt s = prepare(m_sqlite3DataOp, sql);
    if (!s) {
        spdlog::error("sqlite3_prepare_v2 {} failed!", sql);
        return false;
    }
    sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(item.timestamp));
    sqlite3_bind_int(s.get(), 2, item.level);
    sqlite3_bind_int(s.get(), 3, item.module);
    sqlite3_bind_text(s.get(), 4, item.descriptionCH.data(), static_cast<int>(item.descriptionCH.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 5, item.descriptionEN.data(), static_cast<int>(item.descriptionEN.size()),
                      SQLITE_TRANSIENT);
    return sqlite3_step(s.get()) == SQLITE_DONE;
}

bool CSqliteStorage::queryLogInfos(const OrreryLog::__tagLogQuerySettings& settings,
                                   OrreryLog::__tagLogQueryRsp& rsp) {
    // Every value of the request is bound, never spliced into the statement text; the list
    // filters only add one placeholder per entry.
    std::string filter = " WHERE timestamp BETWEEN ? AND ?";
    auto placeholders = [](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            out += i ? ",?" : "?";
        }
        return out;
    };
    if (!settings.levels.empty()) {
        filter += " AND level IN (" + placeholders(settings.levels.size()) + ")";
    }
    if (!settings.modules.empty()) {
        filter += " AND module IN (" + placeholders(settings.modules.size()) + ")";
    }
    const std::string pattern = likePattern(settings.customField);
    if (!settings.customField.empty()) {
        filter += " AND (descriptionCH LIKE ? ESCAPE '\\' OR descriptionEN LIKE ? ESCAPE '\\')";
    }
    auto bindFilter = [&](sqlite3_stmt* s) {
        int idx = 1;
        sqlite3_bind_int64(s, idx++, static_cast<sqlite3_int64>(settings.startDateTime));
        sqlite3_bind_int64(s, idx++, static_cast<sqlite3_int64>(settings.endDateTime));
        for (uint8_t v : settings.levels) {
            sqlite3_bind_int(s, idx++, v);
        }
        for (uint8_t v : settings.modules) {
            sqlite3_bind_int(s, idx++, v);
        }
        if (!settings.customField.empty()) {
            sqlite3_bind_text(s, idx++, pattern.c_str(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, idx++, pattern.c_str(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
        }
        return idx;
    };

    const std::string countSql = std::string("SELECT COUNT(*) FROM ") + kLogTable + filter + ";";
    spdlog::info("{} queryStr:{}", "queryLogInfos", countSql);
    if (Stmt s = prepare(m_sqlite3DataOp, countSql)) {
        bindFilter(s.get());
        if (sqlite3_step(s.get()) == SQLITE_ROW) {
            rsp.totalCount = static_cast<int32_t>(sqlite3_column_int64(s.get(), 0));
        }
    }
    if (rsp.totalCount == 0) {
        return true;
    }

    // A page size below 0 would read as "no limit" to SQLite, and a huge one would let one
    // request pull the whole table into memory.
    const int32_t pageSize = std::clamp<int32_t>(settings.pageSize, 0, kMaxLogPageSize);
    const int32_t pageNum = std::max<int32_t>(settings.pageNum, 1);
    std::string fetchSql = std::string("SELECT timestamp,level,module,descriptionCH,descriptionEN FROM ") +
                           kLogTable + filter + " ORDER BY timestamp DESC";
    if (!settings.queryAll) {
        fetchSql += " LIMIT ? OFFSET ?";
    }
    fetchSql += ";";
    spdlog::info("{} queryStr2:{}", "queryLogInfos", fetchSql);
    if (Stmt s = prepare(m_sqlite3DataOp, fetchSql)) {
        int idx = bindFilter(s.get());
        if (!settings.queryAll) {
            sqlite3_bind_int64(s.get(), idx++, pageSize);
            sqlite3_bind_int64(s.get(), idx++, static_cast<sqlite3_int64>(pageSize) * (pageNum - 1));
        }
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            OrreryLog::__tagLogInfoItem item;
            item.timestamp = static_cast<uint64_t>(sqlite3_column_int64(s.get(), 0));
            item.level = static_cast<uint8_t>(sqlite3_column_int(s.get(), 1));
            item.module = static_cast<uint8_t>(sqlite3_column_int(s.get(), 2));
            item.descriptionCH = columnText(s.get(), 3);
            item.descriptionEN = columnText(s.get(), 4);
            rsp.items.push_back(std::move(item));
        }
    }
    if (!settings.queryAll) {
        rsp.totalPages =
            pageSize == 0 ? 0 : static_cast<int32_t>((int64_t(rsp.totalCount) + pageSize - 1) / pageSize);
        rsp.currentPage = pageNum;
    }
    return true;
}

bool CSqliteStorage::deleteMoreThanRecord(int64_t limit) {
    Stmt count = prepare(m_sqlite3DataOp, std::string("SELECT COUNT(*) FROM ") + kLogTable + ";");
    if (!count) {
        return false;
    }
    int64_t rows = 0;
    if (sqlite3_step(count.get()) == SQLITE_ROW) {
        rows = sqlite3_column_int64(count.get(), 0);
    }
    if (rows >= limit) {
        Stmt del = prepare(m_sqlite3DataOp, std::string("DELETE FROM ") + kLogTable +
                                                " WHERE timestamp = (SELECT MIN(timestamp) FROM " +
                                                kLogTable + ");");
        if (!del) {
            return false;
        }
        sqlite3_step(del.get());
    }
    return true;
}

bool CSqliteStorage::clearLogInfoTable() {
    if (!m_sqlite3DataOp) {
        spdlog::error("m_sqlite3DataOp is nullptr!{} failed", "clearLogInfoTable");
        return false;
    }
    const std::string sql = std::string("DELETE FROM ") + kLogTable + ";";
    spdlog::warn("{} {}", "clearLogInfoTable", sql);
    return exec(sql);
}

std::vector<uint8_t> CSqliteStorage::ZlibCompress(const std::string& text) {
    z_stream zs{};
    if (deflateInit(&zs, kZlibLevel) != Z_OK) {
        throw std::runtime_error("deflateInit failed");
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(kZlibChunk);
    int rc = Z_OK;
    do {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = deflate(&zs, Z_FINISH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
    } while (rc == Z_OK);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

std::string CSqliteStorage::ZlibDecompress(const std::vector<uint8_t>& data, std::size_t maxOutput) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        throw std::runtime_error("inflateInit failed");
    }
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    std::vector<char> chunk(kZlibChunk);
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            break;
        }
        out.append(chunk.data(), chunk.size() - zs.avail_out);
        if (out.size() > maxOutput) {
            inflateEnd(&zs);
            throw std::runtime_error("inflate output too large");
        }
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("inflate failed");
    }
    return out;
}
