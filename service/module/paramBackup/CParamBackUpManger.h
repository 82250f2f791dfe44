#pragma once

#include <string>

// Parameter backups. Only the backup root and its removal are here; the backup and restore
// operations come with the backup subsystem.
class CParamBackUpManger {
  public:
    // The backup root of the running device model.
    static std::string backUpRoot();
    // The folder of the manual backups, inside the backup root.
    static std::string getManualBackupDir();
    // Removes the backup root with everything in it and creates it again empty.
    static void removeBackUpDir();
};
