#include "module/base/paramStore/CDualBackupParamStore.h"

#include <fstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "module/base/paramStore/StoreFileOps.h"
#include "platform/AtomicFile.h"
#include "runtime/log/CLog.h"
#include "utils/config/CConfigure.h"

namespace {

// Initial parse stack of the independent second parser.
constexpr std::size_t kSecondParserStackBytes = 1024;
// Last-write time used for a missing backup when choosing the newer one at load.
constexpr int32_t kMissingBackupTime = 0;
// The folder name part inserted after the store root to form the backup tree.
constexpr const char* kBackupTreeMark = "Backup";

}  // namespace

CDualBackupParamStore::CDualBackupParamStore(IBaseStoreParam* baseParams)
    : CDecoratorStoreParam(baseParams, baseParams ? baseParams->getStoreDir() : std::string()) {}

std::string CDualBackupParamStore::storeRoot() {
    return CConfigure().getSaveProcessorParamPath();
}

std::string CDualBackupParamStore::backupBaseOf(const std::string& primaryPath, const std::string& root) {
    auto pos = primaryPath.find(root);
    if (pos == std::string::npos) {
        return primaryPath;
    }
    std::string base = primaryPath;
    base.insert(pos + root.size(), kBackupTreeMark);
    return base;
}

std::string CDualBackupParamStore::getBackupDir() const {
    if (!m_baseParams) {
        return {};
    }
    return backupBaseOf(m_baseParams->getStorePath(), storeRoot());
}

std::string CDualBackupParamStore::saveParam() {
    if (!m_baseParams) {
        return {};
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string primary = m_baseParams->getStorePath();
    const std::string base = getBackupDir();
    const int32_t t0 = storefs::lastWriteTime(base + kBackupSuffix0);
    const int32_t t1 = storefs::lastWriteTime(base + kBackupSuffix1);

    // An earlier layout kept the backups beside the primary; outside the store root these are
    // still the current backups and stay.
    if (base != primary) {
        storefs::removeFile(primary + kBackupSuffix0);
        storefs::removeFile(primary + kBackupSuffix1);
    }

    const std::string saved = m_baseParams->saveParam();
    if (saved.empty()) {
        // A failed write is never copied over a backup: both backups keep their last good content.
        return saved;
    }
    const std::string target = base + (t0 < t1 ? kBackupSuffix0 : kBackupSuffix1);
    if (!storefs::copyFileAtomic(saved, target)) {
        spdlog::error("CDualBackupParamStore::saveParam backup copy failed {} -> {}", saved, target);
    } else {
        storefs::syncFile(target);
    }
    return saved;
}

bool CDualBackupParamStore::isFileUsable(const std::string& path) {
    if (!storefs::isRegularFile(path)) {
        spdlog::warn("File not found: {}", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        spdlog::error("Failed to open file: {}", path);
        return false;
    }
    try {
        nlohmann::json first = nlohmann::json::parse(in);
        const std::string compact = IBaseStoreParam::toFileText(first);
        const nlohmann::json reparsed = nlohmann::json::parse(compact);
        (void)reparsed;
        rapidjson::Document second(nullptr, kSecondParserStackBytes);
        second.Parse(compact.c_str(), compact.size());
        if (second.HasParseError()) {
            spdlog::error("JSON parse error in {}: {} (line:{})", path,
                          rapidjson::GetParseError_En(second.GetParseError()), __LINE__);
            return false;
        }
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        spdlog::error("JSON parse error in {}: {} (line:{})", path, e.what(), __LINE__);
    } catch (const std::exception& e) {
        spdlog::error("Error processing {}: {}", path, e.what());
    }
    return false;
}

bool CDualBackupParamStore::loadParam() {
    if (!m_baseParams || m_baseParams->getStorePath().empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string primary = m_baseParams->getStorePath();
    const std::string base = getBackupDir();
    const std::string backup1 = base + kBackupSuffix0;
    const std::string backup2 = base + kBackupSuffix1;
    spdlog::info("CDualBackupParamStore::loadParam - Path: {}, Backup1: {}, Backup2: {}", primary, backup1,
                 backup2);
    // Writes cut off by an earlier stop leave their temporaries beside the files.
    for (const auto* file : {&primary, &backup1, &backup2}) {
        platform::removeStaleTemporaries(*file);
    }

    if (isFileUsable(primary)) {
        return m_baseParams->loadParam();
    }
    spdlog::warn("Primary param file corrupted, attempting backups: {}", primary);
    const bool usable1 = isFileUsable(backup1);
    const bool usable2 = isFileUsable(backup2);
    const int32_t time1 = usable1 ? storefs::lastWriteTime(backup1) : kMissingBackupTime;
    const int32_t time2 = usable2 ? storefs::lastWriteTime(backup2) : kMissingBackupTime;

    std::string chosen;
    if (usable1 && usable2) {
        chosen = time2 > time1 ? backup2 : backup1;
    } else if (usable1) {
        chosen = backup1;
    } else if (usable2) {
        chosen = backup2;
    }
    if (!chosen.empty()) {
        spdlog::warn("Recovering from backup: {}", chosen);
        // The damaged primary is set aside (not overwritten) so it can still be examined.
        if (storefs::isRegularFile(primary)) {
            m_baseParams->quarantineFile(primary);
        }
        if (storefs::copyFileAtomic(chosen, primary)) {
            spdlog::info("Backup recovered successfully");
            return m_baseParams->loadParam();
        }
        spdlog::error("Failed to restore backup: {}", chosen);
    }
    spdlog::error("All backup recovery attempts failed for {}", primary);
    return false;
}
