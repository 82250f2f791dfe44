#include "runtime/services/CConfigParamManager.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
constexpr int kLogIndent = 4;
}  // namespace

CConfigParamManager::CConfigParamManager(const std::string& path)
    : IBaseStoreParam(fs::path(path).parent_path().string(), path) {
    std::error_code ec;
    if (!path.empty() && !fs::exists(m_saveDirPath, ec)) {
        fs::create_directories(m_saveDirPath, ec);
    }
}

bool CConfigParamManager::paramToJson(nlohmann::json& value) {
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    value = nlohmann::json::object();
    for (const auto& [key, text] : m_values) {
        value[key] = text;
    }
    spdlog::info("CConfigParamManager::paramToJson - Saved data: {}",
                 value.dump(kLogIndent, ' ', false, nlohmann::json::error_handler_t::replace));
    return true;
}

bool CConfigParamManager::loadParamFromJson(const nlohmann::json& value) {
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    if (!value.is_object()) {
        spdlog::error("Failed to load JSON - Root is not an object");
        return false;
    }
    std::unordered_map<std::string, std::string> table;
    try {
        for (const auto& [key, member] : value.items()) {
            table[key] = member.get<std::string>();
        }
    } catch (const std::exception& e) {
        spdlog::error("Failed to load JSON: {}", e.what());
        return false;
    }
    m_values = std::move(table);
    spdlog::info("CConfigParamManager::loadParamFromJson - Loaded data: {}",
                 value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return true;
}

bool CConfigParamManager::loadParamFromFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        spdlog::warn("cant loadParamFromFile path{} class{} ", path, className());
        return false;
    }
    if (!checkFileLastChangeTime()) {
        return true;
    }
    // Read here rather than through the store's reader: that one moves a damaged file aside, and
    // this file is edited by hand; a typo must not make it vanish from the watched path.
    std::ifstream in(path, std::ios::binary);
    nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
    if (value.is_discarded()) {
        spdlog::error("{}::{} readParamFileToJson json::parse_error {} ", className(), "loadParamFromFile",
                      path);
        // Loaded again once the file is mended.
        m_lastWriteTime = 0;
        return false;
    }
    if (!loadParamFromJson(value)) {
        m_lastWriteTime = 0;
        return false;
    }
    spdlog::info("{}::{} readParamFileToJson{} ", className(), "loadParamFromFile", path);
    return true;
}

bool CConfigParamManager::checkFileLastChangeTime() {
    std::error_code ec;
    auto stamp = fs::last_write_time(m_savePath, ec);
    if (ec) {
        spdlog::error("Failed to get last_write_time for {}: {}", m_savePath, ec.message());
        return false;
    }
    // Nanoseconds: two edits within one second are still told apart.
    int64_t value = static_cast<int64_t>(stamp.time_since_epoch().count());
    if (value == m_lastWriteTime) {
        return false;
    }
    spdlog::info("File {} has been changed, continue loading.", m_savePath);
    m_lastWriteTime = value;
    return true;
}

void CConfigParamManager::appendLastCharToFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file.is_open()) {
        return;
    }
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    if (size <= 0) {
        file.seekp(0);
        file.put('\n');
    } else {
        file.seekg(size - 1);
        char last = '\n';
        if (!file.get(last)) {
            file.clear();
            last = '\n';
        }
        file.seekp(size - 1);
        file.put(last);
    }
    file.flush();
}
