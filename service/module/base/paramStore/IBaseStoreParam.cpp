#include "module/base/paramStore/IBaseStoreParam.h"

#include <cxxabi.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "module/base/paramStore/SStoreParamItem.h"
#include "module/base/paramStore/StoreFileOps.h"
#include "platform/AtomicFile.h"
#include "runtime/log/CLog.h"

namespace {

// The suffix of a quarantined copy of a damaged file.
constexpr const char* kQuarantineSuffix = ".error";

std::string fileNamePart(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

IBaseStoreParam::IBaseStoreParam(std::string saveDirPath, std::string savePath)
    : m_saveDirPath(std::move(saveDirPath)), m_savePath(std::move(savePath)) {}

std::string IBaseStoreParam::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string IBaseStoreParam::toFileText(const nlohmann::json& value) {
    // Host-supplied names may carry bytes that are not UTF-8; they are replaced rather than
    // thrown on, so one bad name never stops the save thread.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string IBaseStoreParam::saveParam() {
    storefs::createFolders(m_saveDirPath);
    if (m_savePath.empty()) {
        spdlog::warn("cant saveParam path{} class{} ", m_savePath, className());
        return {};
    }
    std::lock_guard<std::recursive_mutex> lock(m_paramMutex);
    nlohmann::json value;
    try {
        if (!paramToJson(value)) {
            return {};
        }
    } catch (const std::exception& e) {
        spdlog::error("{}::saveParam paramToJson failed {}", className(), e.what());
        return {};
    }
    if (!saveJsonToFile(value, m_savePath)) {
        return {};
    }
    return m_savePath;
}

bool IBaseStoreParam::saveJsonToFile(const nlohmann::json& value, const std::string& path) {
    std::string text;
    try {
        text = toFileText(value);
    } catch (const std::exception& e) {
        spdlog::error("saveJsonToFile serialise error {} {}", path, e.what());
        return false;
    }
    if (!platform::writeFileAtomic(path, text)) {
        spdlog::error("test load open error {}", path);
        return false;
    }
    return true;
}

bool IBaseStoreParam::readParamFileToJson(const std::string& path, nlohmann::json& value) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        spdlog::info("{}::readParamFileToJson() filePath{} not exist", className(), path);
        return false;
    }
    try {
        value = nlohmann::json::parse(in);
        in.close();
        std::string compact = toFileText(value);
        const nlohmann::json reparsed = nlohmann::json::parse(compact);
        (void)reparsed;
        return true;
    } catch (const nlohmann::json::parse_error&) {
        in.close();
    } catch (const std::exception& e) {
        spdlog::error("{}::readParamFileToJson {} {}", className(), path, e.what());
        return false;
    }

    spdlog::error("{}::{} readParamFileToJson json::parse_error {} ", className(), "readParamFileToJson",
                  path);
    quarantineFile(path);
    return false;
}

std::string IBaseStoreParam::quarantineFile(const std::string& path) {
    const std::string failedMd5 = storefs::md5OfFile(path);
    spdlog::info(
        "IBaseStoreParam::readParamFileToJson() CFileHandler::FileExist(m_baseParams->getStorePath()) "
        "md5Str{} errorParam{}",
        failedMd5, fileNamePart(path));
    const std::string quarantined = path + storefs::randomUuidText() + kQuarantineSuffix;
    storefs::moveFile(path, quarantined);
    // Keep at most one quarantined copy of any one damaged content, so a file that is damaged
    // the same way at every start does not fill the flash.
    const auto files =
        storefs::matchingFiles(std::filesystem::path(path).parent_path().string(), fileNamePart(path));
    spdlog::info(
        "IBaseStoreParam::readParamFileToJson() CFileHandler::FileExist(m_baseParams->getStorePath()) "
        "allFiles{}",
        files.size());
    for (const auto& item : files) {
        const std::string md5 = storefs::md5OfFile(item);
        spdlog::info("IBaseStoreParam::readParamFileToJson() md5Str{} item{}", md5, item);
        if (!failedMd5.empty() && md5 == failedMd5 && item != quarantined) {
            storefs::removeFile(item);
        }
    }
    return quarantined;
}

bool IBaseStoreParam::loadParamFromFile(const std::string& path) {
    if (!storefs::isRegularFile(path)) {
        spdlog::error("cant loadParamFromFile path{} class{} ", path, className());
        return false;
    }
    nlohmann::json value;
    bool ok = false;
    if (readParamFileToJson(path, value)) {
        try {
            ok = loadParamFromJson(value);
        } catch (const std::exception& e) {
            spdlog::error("{}::loadParamFromFile {} {}", className(), path, e.what());
            ok = false;
        }
    }
    if (!ok) {
        spdlog::error("{}::{} readParamFileToJson{} faild!! ", className(), "loadParamFromFile", path);
    }
    return ok;
}

bool IBaseStoreParam::loadParam() {
    std::lock_guard<std::recursive_mutex> lock(m_paramMutex);
    bool ok = loadParamFromFile(m_savePath);
    if (!ok) {
        spdlog::warn("{}::{} failed {}", className(), "loadParam", m_savePath);
    }
    return ok;
}

std::string IBaseStoreParam::getStoreDir() const {
    return m_saveDirPath;
}

std::string IBaseStoreParam::getStorePath() const {
    return m_savePath;
}

void IBaseStoreParam::setStorePath(const std::string& path) {
    m_savePath = path;
    m_saveDirPath = std::filesystem::path(path).parent_path().string();
}

void IBaseStoreParam::removeStoreDir() {
    storefs::removeFolder(m_saveDirPath);
}

void IBaseStoreParam::notifySaveThread() {
    SStoreParamItem({this}, {}, false).activeSaveThread();
}
