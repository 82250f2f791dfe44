#include "utils/config/CConfigure.h"

#include <filesystem>
#include <sys/stat.h>

#include "platform/DeviceRoot.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kLogDir = "/data/local/videoProcessor/logs";
constexpr const char* kUpgradeDir = "/data/local/videoProcessor/update";
constexpr const char* kParamDir = "/data/local/videoProcessor/saveParam";
constexpr const char* kTmpDir = "/tmp";
constexpr const char* kDataTmpDir = "/data/local/tmp";
constexpr const char* kImportBackupDir = "/data/local/masterControl/backupData/import";
constexpr const char* kImportWebBackupDir = "/data/local/web/backupData/import";
constexpr const char* kExportBackupDir = "/data/local/masterControl/backupData/export";
constexpr const char* kImportUpgradeDir = "/data/local/web/upgrade/";
constexpr const char* kThumbnailDir = "/data/local/masterControl/thumbnail";
constexpr const char* kOsdRootDir = "/data/local/masterControl/osd";
constexpr const char* kBuiltInFontDir = "/system/web/jetty/webapps/ROOT/assets/fonts";
constexpr const char* kCustomFontDir = "/data/local/web/fonts";

std::string join(const std::string& a, const std::string& b) {
    if (!a.empty() && a.back() == '/') {
        return a + b;
    }
    return a + "/" + b;
}
}  // namespace

CConfigure::CConfigure() : m_className("CConfigure") {}

std::string CConfigure::created(const std::string& path) {
    createDirectorys(path);
    return path;
}

std::string CConfigure::getLogDir() {
    return created(platform::devicePath(kLogDir));
}
std::string CConfigure::getUpgradeDIR() {
    return created(platform::devicePath(kUpgradeDir));
}
std::string CConfigure::getProcessorZipParamPath() {
    return created(platform::devicePath(kParamDir));
}
std::string CConfigure::getSaveProcessorParamPath() {
    return getProcessorZipParamPath();
}

std::string CConfigure::getProcessorTempPath() {
    std::string tmp = platform::devicePath(kTmpDir);
    return directoryIsExist(tmp) ? tmp : platform::devicePath(kDataTmpDir);
}

std::string CConfigure::getImportBackUpPath() {
    return created(platform::devicePath(kImportBackupDir));
}
std::string CConfigure::getImportWebBackUpPath() {
    return created(platform::devicePath(kImportWebBackupDir));
}
std::string CConfigure::getExportBackUpPath() {
    return created(platform::devicePath(kExportBackupDir));
}
std::string CConfigure::getImportUpgradePath() {
    return created(platform::devicePath(kImportUpgradeDir));
}

std::string CConfigure::getThumbnailPath() {
    std::string path = platform::devicePath(kThumbnailDir);
    if (!directoryIsExist(path) && createDirectorys(path)) {
        ::chmod(path.c_str(), 0755);
    }
    return path;
}

std::string CConfigure::getOsdThumbnailToWebRootDir() {
    return created(platform::devicePath(kOsdRootDir));
}

std::string CConfigure::getOsdThumbnailToWebOGDir(SScreenGroupId group) {
    return created(join(platform::devicePath(kOsdRootDir),
                        "outputGroup" + std::to_string(static_cast<unsigned>(group.getValue() & 0xFF))));
}

std::string CConfigure::getOsdThumbnailToWebDir(SScreenGroupId group, SOsdId osd) {
    std::string ogDir = join(platform::devicePath(kOsdRootDir),
                             "outputGroup" + std::to_string(static_cast<unsigned>(group.getValue() & 0xFF)));
    return created(join(ogDir, "id" + std::to_string(static_cast<unsigned>(osd.getValue() & 0xFF))));
}

std::string CConfigure::getOsdBuiltInFontDirPath() {
    return platform::devicePath(kBuiltInFontDir);
}
std::string CConfigure::getOsdCustomFontDirPath() {
    return platform::devicePath(kCustomFontDir);
}

bool CConfigure::createDirectorys(const std::string& path) {
    if (directoryIsExist(path)) {
        return true;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    return !ec && directoryIsExist(path);
}

bool CConfigure::directoryIsExist(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}
