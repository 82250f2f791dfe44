#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "module/logInfo/OrreryLogTypes.h"

struct sqlite3;

// The history database: one zlib-compressed monitoring snapshot per minute and the operation
// log. One connection, shared by the monitoring, log and HTTP threads (SQLite serialized mode).
class CSqliteStorage {
  public:
    static constexpr const char* kDbPath = "/data/local/videoProcessor/OrrerySqlite.db";
    static constexpr const char* kMonitorTable = "monitorData";
    static constexpr const char* kLogTable = "logInfoData";
    // Chunk of the zlib stream loops.
    static constexpr std::size_t kZlibChunk = 262144;
    // A stored snapshot never inflates beyond this; a larger one is treated as damaged.
    static constexpr std::size_t kMaxSnapshotBytes = 64u * 1024 * 1024;
    // The largest page of the operation-log query.
    static constexpr int32_t kMaxLogPageSize = 1000;

    CSqliteStorage();
    // Opens another file (tests).
    explicit CSqliteStorage(const std::string& dbPath);
    ~CSqliteStorage();
    CSqliteStorage(const CSqliteStorage&) = delete;
    CSqliteStorage& operator=(const CSqliteStorage&) = delete;

    bool isOpen() const { return m_sqlite3DataOp != nullptr; }

    bool createMonitorDataTable(const std::string& tableName);
    bool createLogInfoTable(const std::string& tableName);

    bool insertMonitorData(uint64_t timestamp, uint8_t statusCode, const std::string& snapshot);
    bool insertMonitorData(uint64_t timestamp, uint8_t statusCode, const std::vector<uint8_t>& blob);
    bool queryMonitorData(uint64_t timestamp, std::vector<uint8_t>& blob);
    // Decompresses the stored snapshot; a damaged one is logged and leaves the output unchanged
    // (the result is then false).
    bool queryMonitorData(uint64_t timestamp, std::string& snapshot);
    bool queryMonitorStatusCode(uint64_t from, uint64_t to, std::map<uint64_t, uint8_t>& codes);
    bool queryMonitorDataStartTime(uint64_t& start);
    bool clearMonitorDataFromTable();
    bool clearMonitorData(uint64_t from, uint64_t to);

    bool insertLogInfo(const OrreryLog::__tagLogInfoItem& item);
    bool queryLogInfos(const OrreryLog::__tagLogQuerySettings& settings, OrreryLog::__tagLogQueryRsp& rsp);
    bool deleteMoreThanRecord(int64_t limit);
    bool clearLogInfoTable();

    // zlib stream format, level 9. Throws std::runtime_error on a damaged stream or an output
    // beyond maxOutput.
    static std::vector<uint8_t> ZlibCompress(const std::string& text);
    static std::string ZlibDecompress(const std::vector<uint8_t>& data,
                                      std::size_t maxOutput = kMaxSnapshotBytes);

  private:
    void init(const std::string& dbPath);
    bool exec(const std::string& sql);

    sqlite3* m_sqlite3DataOp = nullptr;
};
