#include "module/base/simulator/CSecurityData.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/DeviceRoot.h"
#include "runtime/log/CLog.h"

namespace {

// Settings file of the built-in keys and default secrets (shared with the host-link keys).
constexpr const char* kBuiltInSettingsFile = "/data/local/videoProcessor/builtInKeys.json";
// PBKDF2 cost of the login password hash.
constexpr int kPbkdf2Iterations = 10000;

std::string defaultLoginText() {
    std::ifstream in(platform::devicePath(kBuiltInSettingsFile));
    if (in) {
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object()) {
            auto it = j.find(CSecurityData::kDefaultLoginSettingName);
            if (it != j.end() && it->is_string()) {
                return it->get<std::string>();
            }
        }
    }
    return CSecurityData::kDefaultLoginText;
}

std::string cutModelName(std::string folder, const std::string& model) {
    if (!model.empty()) {
        auto pos = folder.find(model);
        if (pos != std::string::npos) {
            folder.erase(pos, model.size());
        }
    }
    return folder;
}

bool readInt(const nlohmann::json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        return false;
    }
    out = it->get<int>();
    return true;
}

}  // namespace

CSecurityData::CSecurityData(CDeviceSimulatorHelper* helper)
    : CSecurityData(helper, helper ? helper->getStoreDir() : std::string(),
                    CDifferenceTypeFactory::getInstance().getDeviceName()) {}

CSecurityData::CSecurityData(CDeviceSimulatorHelper* helper, const std::string& helperStoreDir,
                             const std::string& modelName)
    : m_helper(helper) {
    SecurityDataInit();
    m_saveDirPath = cutModelName(helperStoreDir, modelName);
    m_savePath = m_saveDirPath + "/" + kFileName;
    spdlog::info("CSecurityData isRtcBatteryExist{}", isRtcBatteryExist());
}

void CSecurityData::SecurityDataInit() {
    const std::string text = defaultLoginText();
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    m_deviceLoginFlag = 0;
    m_account = text;
    RAND_bytes(m_passwordSalt.data(), static_cast<int>(m_passwordSalt.size()));
    m_passwordHash = hashPassword(text.substr(0, kPasswordBytes), m_passwordSalt);
}

std::array<uint8_t, 32> CSecurityData::hashPassword(const std::string& password,
                                                    const std::array<uint8_t, 16>& salt) {
    std::array<uint8_t, 32> out{};
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                      static_cast<int>(salt.size()), kPbkdf2Iterations, EVP_sha256(),
                      static_cast<int>(out.size()), out.data());
    return out;
}

bool CSecurityData::passwordMatches(const std::string& password) const {
    auto candidate = hashPassword(password.substr(0, kPasswordBytes), m_passwordSalt);
    return CRYPTO_memcmp(candidate.data(), m_passwordHash.data(), candidate.size()) == 0;
}

bool CSecurityData::SetDeviceLoginFlag(uint8_t flag) {
    if (m_deviceLoginFlag.load() == flag) {
        return false;
    }
    m_deviceLoginFlag = flag;
    return true;
}

bool CSecurityData::SetDeviceUserAccountPassword(const std::string& account, const std::string& password) {
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    // Texts longer than the fields are cut, so such an account never compares equal.
    if (account == m_account.str() && password.size() <= kPasswordBytes && passwordMatches(password)) {
        return false;
    }
    m_account = account;
    RAND_bytes(m_passwordSalt.data(), static_cast<int>(m_passwordSalt.size()));
    m_passwordHash = hashPassword(password.substr(0, kPasswordBytes), m_passwordSalt);
    return true;
}

bool CSecurityData::VerifyDeviceUserAccountPassword(const std::string& account, const std::string& password) {
    m_loginVerified = 0;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_fieldMutex);
        // Both checks always run, so the time taken does not tell which part was wrong.
        const bool accountOk = account == m_account.str();
        const bool passwordOk = password.size() <= kPasswordBytes && passwordMatches(password);
        ok = accountOk && passwordOk;
    }
    if (ok) {
        m_loginVerified = 1;
        spdlog::info("SetLoginVerifyPassword success");
    } else {
        spdlog::info("SetLoginVerifyPassword Failed account or password error");
    }
    return true;
}

tagSDeviceLoginInfo CSecurityData::GetDeviceUserAccountPassword() const {
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    tagSDeviceLoginInfo info;
    info.loginFlag = m_deviceLoginFlag.load();
    info.account = m_account;
    return info;
}

bool CSecurityData::SetCurrentTime(const tagSCurrentTime& time, int apply) {
    std::lock_guard<std::mutex> lock(m_setTimeMutex);
    if (time == m_lastSetTime) {
        return false;
    }
    if (apply == 0) {
        m_lastSetTime = time;
        return true;
    }
    std::tm local{};
    local.tm_sec = time.second;
    local.tm_min = time.minute;
    local.tm_hour = time.hour;
    local.tm_mday = time.day;
    local.tm_mon = time.month - 1;
    local.tm_year = time.year - 1900;
    local.tm_isdst = 0;
    std::tm forRtc = local;
    const bool rtcOk = m_clock.SetRTCTime(forRtc);
    const bool systemOk = m_clock.SetCSTTime(local);
    if (!rtcOk || !systemOk) {
        spdlog::error("CSecurityData::SetCurrentTime clock not set (rtc {}, system {})", rtcOk, systemOk);
        return false;
    }
    m_lastSetTime = time;
    saveRTCTimeToFile();
    return true;
}

std::tm CSecurityData::GetCurrentTime() const {
    return m_clock.GetCSTTime();
}

tagSSerialNum CSecurityData::GetSerialNum() const {
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    return m_serialNum;
}

bool CSecurityData::SetSerialNum(const tagSSerialNum& serial) {
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    if (serial == m_serialNum) {
        return false;
    }
    m_serialNum = serial;
    return true;
}

tagSCustomProductType CSecurityData::GetCustomProductType() const {
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    return {m_customProductTypeEnable, m_customProductTypeName};
}

bool CSecurityData::EnableCustomProductType(uint8_t enable) {
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    if (enable == m_customProductTypeEnable) {
        return false;
    }
    m_customProductTypeEnable = enable;
    return true;
}

bool CSecurityData::SetCustomProductTypeName(const tagSCustomProductType& type) {
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    if (type.name == m_customProductTypeName) {
        return false;
    }
    m_customProductTypeName = type.name;
    return true;
}

bool CSecurityData::judgeRtcBattery(const nlohmann::json& snapshot, std::tm now) {
    std::tm saved{};
    if (!snapshot.is_object() || !readInt(snapshot, "battery_data_year", saved.tm_year) ||
        !readInt(snapshot, "battery_data_mon", saved.tm_mon) ||
        !readInt(snapshot, "battery_data_day", saved.tm_mday) ||
        !readInt(snapshot, "battery_data_hour", saved.tm_hour) ||
        !readInt(snapshot, "battery_data_min", saved.tm_min)) {
        return true;
    }
    if (!readInt(snapshot, "battery_data_sec", saved.tm_sec)) {
        saved.tm_sec = 0;
    }
    saved.tm_isdst = -1;
    now.tm_isdst = -1;
    std::time_t savedSeconds = std::mktime(&saved);
    std::time_t nowSeconds = std::mktime(&now);
    if (savedSeconds == static_cast<std::time_t>(-1) || nowSeconds == static_cast<std::time_t>(-1)) {
        return true;
    }
    return static_cast<int64_t>(nowSeconds) - static_cast<int64_t>(savedSeconds) >=
           -kRtcBatteryToleranceSeconds;
}

bool CSecurityData::isRtcBatteryExist() {
    static std::once_flag once;
    static bool result = true;
    std::call_once(once, [this] {
        std::lock_guard<std::mutex> lock(m_clockFileMutex);
        const std::tm now = m_clock.GetCSTTime();
        nlohmann::json snapshot;
        if (!readParamFileToJson(platform::devicePath(kRtcSnapshotFile), snapshot) &&
            !readParamFileToJson(platform::devicePath(kRtcSnapshotBakFile), snapshot)) {
            result = true;
            return;
        }
        result = judgeRtcBattery(snapshot, now);
    });
    return result;
}

bool CSecurityData::saveRTCTimeToFile() {
    std::lock_guard<std::mutex> lock(m_clockFileMutex);
    const std::tm now = m_clock.GetCSTTime();
    nlohmann::json j = {{"battery_data_year", now.tm_year}, {"battery_data_mon", now.tm_mon},
                        {"battery_data_day", now.tm_mday},  {"battery_data_hour", now.tm_hour},
                        {"battery_data_min", now.tm_min},   {"battery_data_sec", now.tm_sec}};
    const char* file = (now.tm_sec % 2) != 0 ? kRtcSnapshotFile : kRtcSnapshotBakFile;
    return saveJsonToFile(j, platform::devicePath(file));
}

void CSecurityData::FromArrString(std::array<uint8_t, 32>& bytes, const std::string& text) {
    std::size_t index = 0;
    std::size_t start = 0;
    while (start <= text.size() && index < bytes.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string piece = text.substr(start, end - start);
        // A piece that is not a decimal number leaves its byte as it was.
        char* stop = nullptr;
        errno = 0;
        long long v = std::strtoll(piece.c_str(), &stop, 10);
        if (!piece.empty() && stop && *stop == '\0' && errno == 0) {
            bytes[index] = static_cast<uint8_t>(v & 0xFF);
        }
        ++index;
        start = end + 1;
    }
}

bool CSecurityData::paramToJson(nlohmann::json& value) {
    spdlog::info("CSecuityParamStore::paramToJson");
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    nlohmann::json serial = nlohmann::json::array();
    for (uint8_t b : m_serialNum.data) {
        serial.push_back(static_cast<unsigned>(b));
    }
    value["securityInfo"]["serial_num"]["serial_num"] = serial;
    value["securityInfo"]["csutomproducttype"]["csutomproducttypeo_enable"] =
        static_cast<unsigned>(m_customProductTypeEnable);
    value["securityInfo"]["csutomproducttype"]["csutomproducttype_name"] = m_customProductTypeName;
    return true;
}

bool CSecurityData::loadParamFromJson(const nlohmann::json& value) {
    spdlog::info("CSecuityParamStore::loadParamFromJson");
    LoadSerialNum(value);
    LoadCustomProductType(value);
    return true;
}

void CSecurityData::LoadSerialNum(const nlohmann::json& root) {
    if (!root.is_object() || !root.contains("securityInfo") || !root["securityInfo"].is_object() ||
        !root["securityInfo"].contains("serial_num")) {
        spdlog::warn("{} jsRootData is not exist!!!", "LoadSerialNum");
        return;
    }
    const auto& outer = root["securityInfo"]["serial_num"];
    if (outer.is_null()) {
        return;
    }
    if (outer.is_object() && outer.contains("serial_num") && !outer["serial_num"].is_null()) {
        const auto& inner = outer["serial_num"];
        tagSSerialNum buffer;
        if (inner.is_array()) {
            for (std::size_t i = 0; i < inner.size() && i < buffer.data.size(); ++i) {
                buffer.data[i] =
                    inner[i].is_number() ? static_cast<uint8_t>(inner[i].get<int64_t>() & 0xFF) : 0;
            }
        } else if (inner.is_string()) {
            FromArrString(buffer.data, inner.get<std::string>());
        }
        SetSerialNum(buffer);
    }
    spdlog::debug("LoadSerialNumInfo");
}

void CSecurityData::LoadCustomProductType(const nlohmann::json& root) {
    if (!root.is_object() || !root.contains("securityInfo") || !root["securityInfo"].is_object() ||
        !root["securityInfo"].contains("csutomproducttype")) {
        spdlog::warn("{} jsRootData is not exist!!!", "LoadCustomProductType");
        return;
    }
    const auto& type = root["securityInfo"]["csutomproducttype"];
    if (!type.is_object()) {
        return;
    }
    auto enable = type.find("csutomproducttypeo_enable");
    if (enable != type.end() && enable->is_number()) {
        EnableCustomProductType(static_cast<uint8_t>(enable->get<int64_t>() & 0xFF));
    }
    auto name = type.find("csutomproducttype_name");
    if (name != type.end() && name->is_string()) {
        SetCustomProductTypeName({0, name->get<std::string>()});
    }
    spdlog::debug("LoadCustomProductTypeInfo");
}

std::string CSecurityData::saveParam() {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return IBaseStoreParam::saveParam();
}

bool CSecurityData::loadParam() {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return IBaseStoreParam::loadParamFromFile(m_savePath);
}
