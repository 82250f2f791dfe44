#pragma once

#include <mutex>
#include <string>

#include "module/base/paramStore/CDecoratorStoreParam.h"

// Saves a parameter object and refreshes the older of its two backups in the parallel
// "...Backup" tree; loads it, first replacing a damaged primary from the newer usable backup.
// Short-lived: built on the stack for one save or one load.
class CDualBackupParamStore : public CDecoratorStoreParam {
  public:
    static constexpr const char* kBackupSuffix0 = "_backup";
    static constexpr const char* kBackupSuffix1 = "_backup1";

    explicit CDualBackupParamStore(IBaseStoreParam* baseParams);

    std::string saveParam() override;
    bool loadParam() override;

    // Backup base path of the wrapped object.
    std::string getBackupDir() const;

    // Backup base of a primary path: "Backup" inserted right after the first occurrence of the
    // store root; a path outside the root is its own base.
    static std::string backupBaseOf(const std::string& primaryPath, const std::string& storeRoot);
    // The store root ("/data/local/videoProcessor/saveParam" under the device root).
    static std::string storeRoot();
    // Parses the file with both parsers; never moves or deletes it.
    static bool isFileUsable(const std::string& path);

  private:
    std::mutex m_mutex;
};
