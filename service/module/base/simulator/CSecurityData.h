#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "module/base/paramStore/IBaseStoreParam.h"
#include "module/base/simulator/CRTCAndSystemTime.h"
#include "module/base/simulator/MyString.h"

class CDeviceSimulatorHelper;

struct tagSCurrentTime {
    uint16_t year = 1900;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    bool operator==(const tagSCurrentTime& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second;
    }
    bool operator!=(const tagSCurrentTime& o) const { return !(*this == o); }
};

struct tagSSerialNum {
    std::array<uint8_t, 32> data{};
    bool operator==(const tagSSerialNum& o) const { return data == o.data; }
    bool operator!=(const tagSSerialNum& o) const { return data != o.data; }
};

struct tagSCustomProductType {
    uint8_t enable = 0;
    std::string name;
};

// The login record handed to answers: flag, account, password. The password bytes are always
// zero: the device keeps only a salted hash of it and never sends it back.
struct tagSDeviceLoginInfo {
    static constexpr std::size_t kPackedSize = 49;
    uint8_t loginFlag = 0;
    MyString<32> account;
    MyString<16> password;
};

// Security settings of the device: login flag, account and password (in memory only, back to the
// configured default at every start), serial number and custom product type (persisted), and
// the clock services.
class CSecurityData : public IBaseStoreParam {
  public:
    static constexpr const char* kFileName = "secureParam";
    static constexpr const char* kRtcSnapshotFile = "/data/local/rtc_time.json";
    static constexpr const char* kRtcSnapshotBakFile = "/data/local/rtc_timeBak.json";
    // The clock may read at most this much earlier than the last snapshot for the RTC battery
    // to count as present.
    static constexpr int64_t kRtcBatteryToleranceSeconds = 300;
    // Settings-file key of the default login text and its default value.
    static constexpr const char* kDefaultLoginSettingName = "deviceLoginDefault";
    static constexpr const char* kDefaultLoginText = "123456";
    static constexpr std::size_t kAccountBytes = 32;
    static constexpr std::size_t kPasswordBytes = 16;

    explicit CSecurityData(CDeviceSimulatorHelper* helper);
    // Built over a given helper store folder (the record lies in its parent, the parameter root).
    CSecurityData(CDeviceSimulatorHelper* helper, const std::string& helperStoreDir,
                  const std::string& modelName);

    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;
    std::string saveParam() override;
    bool loadParam() override;

    void SecurityDataInit();

    uint8_t GetDeviceLoginFlag() const { return m_deviceLoginFlag.load(); }
    bool SetDeviceLoginFlag(uint8_t flag);
    bool SetDeviceUserAccountPassword(const std::string& account, const std::string& password);
    bool VerifyDeviceUserAccountPassword(const std::string& account, const std::string& password);
    bool GetLoginVerified() const { return m_loginVerified.load() != 0; }
    tagSDeviceLoginInfo GetDeviceUserAccountPassword() const;

    // Sets the RTC, then the system clock. The time is remembered as the last set time only when
    // it was really set (or not asked to be applied); a failure is logged and returns false.
    bool SetCurrentTime(const tagSCurrentTime& time, int apply);
    std::tm GetCurrentTime() const;

    tagSSerialNum GetSerialNum() const;
    bool SetSerialNum(const tagSSerialNum& serial);
    tagSCustomProductType GetCustomProductType() const;
    bool EnableCustomProductType(uint8_t enable);
    bool SetCustomProductTypeName(const tagSCustomProductType& type);

    bool isRtcBatteryExist();
    bool saveRTCTimeToFile();
    // The battery judgement on one snapshot and the current local time.
    static bool judgeRtcBattery(const nlohmann::json& snapshot, std::tm now);
    // Fills 32 bytes from space-separated decimal numbers; bytes without a number keep their value.
    static void FromArrString(std::array<uint8_t, 32>& bytes, const std::string& text);

  private:
    void LoadSerialNum(const nlohmann::json& root);
    void LoadCustomProductType(const nlohmann::json& root);
    static std::array<uint8_t, 32> hashPassword(const std::string& password,
                                                const std::array<uint8_t, 16>& salt);
    bool passwordMatches(const std::string& password) const;

    CDeviceSimulatorHelper* m_helper = nullptr;
    std::atomic<uint8_t> m_deviceLoginFlag{0};
    MyString<32> m_account;
    // Salted PBKDF2 hash of the password (first 16 bytes of the given text).
    std::array<uint8_t, 16> m_passwordSalt{};
    std::array<uint8_t, 32> m_passwordHash{};
    CRTCAndSystemTime m_clock;
    std::atomic<uint8_t> m_loginVerified{0};
    tagSSerialNum m_serialNum;
    uint8_t m_customProductTypeEnable = 0;
    std::string m_customProductTypeName;
    tagSCurrentTime m_lastSetTime;
    // Guards the login fields, serial number and product type against the save thread's reads.
    mutable std::mutex m_fieldMutex;
    std::mutex m_clockFileMutex;
    // Serialises SetCurrentTime (host commands and the network time source) and guards m_lastSetTime.
    std::mutex m_setTimeMutex;
    std::mutex m_storeMutex;
};
