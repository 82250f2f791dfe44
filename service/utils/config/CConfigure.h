#pragma once

#include <string>

#include "runtime/common/TypedIndex.h"

// The service's fixed folders. Every getter returns the folder under the device root and makes
// sure it exists (unless stated otherwise); a folder that cannot be made still yields its path.
class CConfigure {
  public:
    CConfigure();

    std::string getLogDir();
    std::string getUpgradeDIR();
    std::string getProcessorZipParamPath();
    std::string getSaveProcessorParamPath();
    std::string getProcessorTempPath();
    std::string getImportBackUpPath();
    std::string getImportWebBackUpPath();
    std::string getExportBackUpPath();
    std::string getImportUpgradePath();
    std::string getThumbnailPath();
    std::string getOsdThumbnailToWebRootDir();
    std::string getOsdThumbnailToWebOGDir(SScreenGroupId group);
    std::string getOsdThumbnailToWebDir(SScreenGroupId group, SOsdId osd);
    std::string getOsdBuiltInFontDirPath();
    std::string getOsdCustomFontDirPath();

    // True at once when anything exists at the path; otherwise creates every missing level.
    static bool createDirectorys(const std::string& path);
    // True when anything (folder, file or other object) exists at the path.
    static bool directoryIsExist(const std::string& path);

  private:
    static std::string created(const std::string& devicePath);

    std::string m_empty;
    std::string m_className;
};
