#pragma once

#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "module/base/paramStore/IBaseStoreParam.h"
#include "runtime/common/TypeName.h"
#include "runtime/log/CLog.h"

// The debug configuration service staff edit on a running device ("paramConfig.json": one JSON
// object of strings): log level, capture threads, FPGA-interface watch, calibration intervals.
class CConfigParamManager : public IBaseStoreParam {
  public:
    static constexpr const char* kDefaultPath = "/data/local/videoProcessor/paramConfig.json";

    explicit CConfigParamManager(const std::string& path);

    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;
    // Reloads only when the file's write time changed; true when the table is current.
    bool loadParamFromFile(const std::string& path) override;

    bool checkFileLastChangeTime();
    // Raises a modification notice without changing the content (an empty file gains a newline).
    static void appendLastCharToFile(const std::string& path);

    template <typename T>
    T getAs(const std::string& key, const T& defaultValue) {
        std::lock_guard<std::mutex> lock(m_valuesMutex);
        auto it = m_values.find(key);
        if (it == m_values.end()) {
            spdlog::warn("Key not found: {}", key);
            return defaultValue;
        }
        if (it->second.empty()) {
            spdlog::warn("Value is empty for key: {}", key);
            return defaultValue;
        }
        return convert<T>(key, it->second, defaultValue);
    }

  private:
    template <typename T>
    static T convert(const std::string& key, const std::string& text, const T& defaultValue) {
        if constexpr (std::is_same_v<T, bool>) {
            if (text == "true" || text == "1") {
                return true;
            }
            if (text == "false" || text == "0") {
                return false;
            }
            spdlog::error("Invalid value for bool conversion. Key: {}, Value: {}", key, text);
            return defaultValue;
        } else {
            std::istringstream in(text);
            T value{};
            if (!(in >> value)) {
                spdlog::error("Conversion error. Target type: {}, Original value: {}",
                              demangledTypeName(typeid(T)), text);
                return defaultValue;
            }
            return value;
        }
    }

    std::unordered_map<std::string, std::string> m_values;
    std::mutex m_valuesMutex;
    int64_t m_lastWriteTime = 0;
};
