#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "module/base/paramStore/IBaseStoreParam.h"

class CDeviceSimulatorHelper;

// Backup of the outside web server's data among the device's parameters: a parameter backup
// packs the folder "backup_sql", and after a restore has refilled it loadParam puts the web
// database and the custom fonts back. The object itself is never written as a JSON file.
class CijettySimulator : public IBaseStoreParam {
  public:
    static constexpr const char* kStoreFolder = "backup_sql";
    static constexpr const char* kCipheredDump = "backup.bin";
    static constexpr const char* kPlainDump = "backup.sql";
    static constexpr const char* kFontsSubfolder = "ijetty/fonts";
    static constexpr const char* kWebDatabase = "/data/data/org.mortbay.ijetty/databases/store.db";
    static constexpr const char* kWebFonts = "/data/local/web/fonts";
    static constexpr const char* kVersionMarker = "db_version=";
    static constexpr size_t kCipherBlock = 16;

    // helperStoreDir: the device-data helper's store folder. Moves the model-independent legacy
    // folder into place when one is there.
    CijettySimulator(CDeviceSimulatorHelper* helper, const std::string& helperStoreDir);

    bool paramToJson(nlohmann::json&) override { return false; }
    bool loadParamFromJson(const nlohmann::json&) override { return false; }
    std::string saveParam() override { return {}; }
    // Restores the web database and the fonts; always false (nothing is read as JSON).
    bool loadParam() override;

    int loadSqlParam();
    bool loadCustomFonts();

    // user_version of a database, or nothing when it cannot be read.
    static std::optional<long long> queryDatabaseVersion(const std::string& databasePath);
    // The version the first line of a dump names after "db_version=", or nothing.
    static std::optional<long long> dumpVersion(const std::string& firstLine);
    // Applies the SQL text to a copy of the database that replaces it only when every statement
    // succeeded. ATTACH and extension loading are refused.
    static bool importDump(const std::string& databasePath, const std::string& sqlText);

  private:
    // Deciphers backup.bin into backup.sql; false when backup.bin cannot be opened.
    bool decipherDump();

    std::mutex m_restoreMutex;
    CDeviceSimulatorHelper* m_helper;
};
