#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "module/base/paramStore/CDualBackupParamStore.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "module/base/simulator/CStoreProfile.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "platform/AtomicFile.h"
#include "platform/Rtc.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"

namespace fs = std::filesystem;

namespace {

class RecordingRtc : public platform::IRtcClock {
  public:
    bool setRtcTime(const std::tm& utc, std::string& error) override {
        calls.push_back("rtc");
        rtc = utc;
        if (failRtc) {
            error = "ioctl set time: Invalid argument";
        }
        return !failRtc;
    }
    bool setSystemTime(std::time_t seconds, std::string&) override {
        calls.push_back("system");
        system = seconds;
        return true;
    }
    std::vector<std::string> calls;
    std::tm rtc{};
    std::time_t system = 0;
    bool failRtc = false;
};

class DeviceDataTest : public ::testing::Test {
  protected:
    DeviceDataTest() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        platform::setRtcClock(&rtc);
    }
    ~DeviceDataTest() override {
        platform::setRtcClock(nullptr);
        unsetenv("TZ");
        tzset();
    }
    TempDeviceRoot root;
    RecordingRtc rtc;
    std::string paramRoot = CConfigure().getSaveProcessorParamPath();
    std::string modelFolder = paramRoot + "/Varduna";
};

TEST_F(DeviceDataTest, SecurityDefaultsAndChangeResults) {
    CSecurityData sec(nullptr, modelFolder, "Varduna");
    EXPECT_EQ(sec.getStorePath(), paramRoot + "//secureParam");
    EXPECT_EQ(sec.GetDeviceLoginFlag(), 0);
    EXPECT_EQ(sec.GetSerialNum(), tagSSerialNum{});
    EXPECT_EQ(sec.GetCustomProductType().enable, 0);
    auto login = sec.GetDeviceUserAccountPassword();
    EXPECT_EQ(login.account.str(), CSecurityData::kDefaultLoginText);
    // The password never leaves the object: its bytes in the record are zero.
    EXPECT_EQ(login.password.str(), "");

    EXPECT_TRUE(sec.SetDeviceLoginFlag(1));
    EXPECT_FALSE(sec.SetDeviceLoginFlag(1));
    tagSSerialNum sn;
    sn.data[0] = 7;
    EXPECT_TRUE(sec.SetSerialNum(sn));
    EXPECT_FALSE(sec.SetSerialNum(sn));
    EXPECT_TRUE(sec.EnableCustomProductType(1));
    EXPECT_FALSE(sec.EnableCustomProductType(1));
    EXPECT_TRUE(sec.SetCustomProductTypeName({0, "X9"}));
    EXPECT_FALSE(sec.SetCustomProductTypeName({1, "X9"}));
}

TEST_F(DeviceDataTest, LoginIsCheckedAgainstASaltedHashAndNeverLogged) {
    CapturedLog log;
    CSecurityData sec(nullptr, modelFolder, "Varduna");
    EXPECT_FALSE(
        sec.SetDeviceUserAccountPassword(CSecurityData::kDefaultLoginText, CSecurityData::kDefaultLoginText));
    const std::string longAccount(40, 'a');
    const std::string longPassword = "p4ssw0rd-secret-xyz1";  // 20 characters
    EXPECT_TRUE(sec.SetDeviceUserAccountPassword(longAccount, longPassword));
    EXPECT_EQ(sec.GetDeviceUserAccountPassword().account.str(), std::string(32, 'a'));
    // An account longer than the field never compares equal.
    EXPECT_TRUE(sec.SetDeviceUserAccountPassword(longAccount, longPassword));

    EXPECT_TRUE(sec.SetDeviceUserAccountPassword("admin", "s3cret-pass"));
    EXPECT_TRUE(sec.VerifyDeviceUserAccountPassword("admin", "s3cret-pass"));
    EXPECT_TRUE(sec.GetLoginVerified());
    sec.VerifyDeviceUserAccountPassword("admin", "wrong");
    EXPECT_FALSE(sec.GetLoginVerified());
    sec.VerifyDeviceUserAccountPassword("root", "s3cret-pass");
    EXPECT_FALSE(sec.GetLoginVerified());
    EXPECT_TRUE(log.contains("SetLoginVerifyPassword success"));
    EXPECT_FALSE(log.contains("s3cret-pass"));
    EXPECT_FALSE(log.contains(longPassword));
}

TEST_F(DeviceDataTest, DefaultLoginComesFromTheSettingsFile) {
    root.writeFile("/data/local/videoProcessor/builtInKeys.json", R"({"deviceLoginDefault":"abcdef"})");
    CSecurityData sec(nullptr, modelFolder, "Varduna");
    EXPECT_EQ(sec.GetDeviceUserAccountPassword().account.str(), "abcdef");
    EXPECT_FALSE(sec.SetDeviceUserAccountPassword("abcdef", "abcdef"));
}

TEST_F(DeviceDataTest, SecurityFileRoundTripAndSerialForms) {
    {
        CSecurityData sec(nullptr, modelFolder, "Varduna");
        tagSSerialNum sn;
        for (int i = 0; i < 32; ++i) {
            sn.data[i] = static_cast<uint8_t>(i + 1);
        }
        sec.SetSerialNum(sn);
        sec.EnableCustomProductType(1);
        sec.SetCustomProductTypeName({0, "Model\xff"});
        ASSERT_FALSE(CDualBackupParamStore(&sec).saveParam().empty());
    }
    CSecurityData again(nullptr, modelFolder, "Varduna");
    ASSERT_TRUE(CDualBackupParamStore(&again).loadParam());
    EXPECT_EQ(again.GetSerialNum().data[31], 32);
    EXPECT_EQ(again.GetCustomProductType().enable, 1);
    EXPECT_EQ(again.GetCustomProductType().name, "Model\xEF\xBF\xBD");

    struct Case {
        const char* what;
        nlohmann::json serial;
        std::vector<uint8_t> first;
    } cases[] = {
        {"text", "1 2 3", {1, 2, 3, 0}},
        {"long array", nlohmann::json(std::vector<int>(40, 9)), {9, 9, 9, 9}},
        {"short array", nlohmann::json({5, 6, 7}), {5, 6, 7, 0}},
        {"number", 17, {0, 0, 0, 0}},
        {"text with junk", "1 x 300", {1, 0, 44, 0}},
    };
    for (const auto& c : cases) {
        CSecurityData s(nullptr, modelFolder, "Varduna");
        tagSSerialNum start;
        start.data.fill(0xEE);
        s.SetSerialNum(start);
        nlohmann::json j = {{"securityInfo", {{"serial_num", {{"serial_num", c.serial}}}}}};
        EXPECT_TRUE(s.loadParamFromJson(j));
        auto got = s.GetSerialNum();
        for (size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(got.data[i], c.first[i]) << c.what << " byte " << i;
        }
    }
}

TEST_F(DeviceDataTest, SettingTheClockSetsRtcInUtcFirstAndRecordsOnlyOnSuccess) {
    CSecurityData sec(nullptr, modelFolder, "Varduna");
    tagSCurrentTime t{2025, 3, 1, 8, 0, 0};
    EXPECT_TRUE(sec.SetCurrentTime(t, 1));
    EXPECT_EQ(rtc.calls, (std::vector<std::string>{"rtc", "system"}));
    EXPECT_EQ(rtc.rtc.tm_hour, 0);  // 08:00 in UTC+8
    EXPECT_EQ(rtc.rtc.tm_mday, 1);
    EXPECT_EQ(rtc.rtc.tm_mon, 2);
    EXPECT_EQ(rtc.rtc.tm_year, 125);
    EXPECT_EQ(rtc.system, 1740787200);  // 2025-03-01T00:00:00Z
    EXPECT_FALSE(sec.SetCurrentTime(t, 1));
    EXPECT_EQ(rtc.calls.size(), 2u);

    CapturedLog log;
    rtc.failRtc = true;
    tagSCurrentTime t2{2025, 3, 2, 8, 0, 0};
    EXPECT_FALSE(sec.SetCurrentTime(t2, 1));
    EXPECT_TRUE(log.contains("ioctl set time"));
    rtc.failRtc = false;
    // Not recorded: the same request applies once the clock can be set.
    EXPECT_TRUE(sec.SetCurrentTime(t2, 1));
}

TEST_F(DeviceDataTest, EmulatedClockNeverTouchesTheHost) {
    platform::setRtcClock(nullptr);
    CSecurityData sec(nullptr, modelFolder, "Varduna");
    const auto before = std::time(nullptr);
    EXPECT_TRUE(sec.SetCurrentTime({2001, 1, 1, 0, 0, 0}, 1));
    EXPECT_GE(std::time(nullptr), before);
    EXPECT_TRUE(fs::exists(platform::EmulatedRtcClock::rtcFile()));
    EXPECT_TRUE(fs::exists(platform::EmulatedRtcClock::systemClockFile()));
}

TEST_F(DeviceDataTest, RtcBatteryJudgement) {
    auto at = [](int h, int m, int s) {
        std::tm t{};
        t.tm_year = 125;
        t.tm_mon = 2;
        t.tm_mday = 1;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        return t;
    };
    const nlohmann::json snap = {{"battery_data_year", 125},
                                 {"battery_data_mon", 2},
                                 {"battery_data_day", 1},
                                 {"battery_data_hour", 8},
                                 {"battery_data_min", 10}};
    struct Case {
        const char* what;
        nlohmann::json snapshot;
        std::tm now;
        bool present;
    } cases[] = {
        {"301 s earlier", snap, at(8, 4, 59), false},
        {"exactly 300 s earlier", snap, at(8, 5, 0), true},
        {"later", snap, at(9, 0, 0), true},
        {"snapshot a day ahead", snap, at(8, 10, 0), true},
        {"missing minute", {{"battery_data_year", 125}}, at(8, 0, 0), true},
    };
    cases[3].snapshot["battery_data_day"] = 2;
    cases[3].present = false;
    for (const auto& c : cases) {
        EXPECT_EQ(CSecurityData::judgeRtcBattery(c.snapshot, c.now), c.present) << c.what;
    }
}

TEST_F(DeviceDataTest, ProfileAcceptsOnlyItsOwnModel) {
    root.writeFile("/data/local/videoProcessor/saveParam/profile.json", "{}");
    CStoreProfile mine(modelFolder, 39);
    EXPECT_FALSE(fs::exists(paramRoot + "/profile.json"));
    ASSERT_EQ(mine.saveParam(), modelFolder + "/profile.json");
    std::string text;
    platform::readWholeFile(modelFolder + "/profile.json", text);
    EXPECT_EQ(text, R"({"profile":{"fileType":"paramFile","processorType":39,"version":"1.0"}})");
    EXPECT_TRUE(CStoreProfile(modelFolder, 39).loadParam());
    EXPECT_FALSE(CStoreProfile(modelFolder, 41).loadParam());
    EXPECT_TRUE(CStoreProfile(modelFolder, 39)
                    .loadParamFromJson(
                        nlohmann::json::parse(R"({"profile":{"fileType":"paramFile","processorType":39}})")));
    EXPECT_FALSE(CStoreProfile(modelFolder, 39)
                     .loadParamFromJson(
                         nlohmann::json::parse(R"({"profile":{"fileType":"other","processorType":39}})")));
}

TEST_F(DeviceDataTest, BasicDataFileAndNetworkFile) {
    {
        CBasicData basic(nullptr, modelFolder, "Varduna");
        EXPECT_EQ(basic.GetDeviceName(), "Processor");
        EXPECT_EQ(basic.GetVpMiscellaneous(), 16);
        EXPECT_EQ(basic.GetDeviceOutputEdid().freq, 6000);
        EXPECT_EQ(basic.GetDeviceNetWork().getIPString(), "192.168.1.10");
        EXPECT_TRUE(basic.SetDeviceName("Hall A"));
        EXPECT_FALSE(basic.SetDeviceName("Hall A"));
        EXPECT_TRUE(basic.SetSimpleEDID(1));
        EXPECT_FALSE(basic.SetSimpleEDID(1));
        auto net = basic.GetDeviceNetWork();
        net.ipAddr = {10, 0, 0, 2};
        EXPECT_TRUE(basic.SetDeviceNetwork(net));
        ASSERT_FALSE(CDualBackupParamStore(&basic).saveParam().empty());
    }
    std::string ip;
    platform::readWholeFile(paramRoot + "//ipConfig.json", ip);
    EXPECT_NE(ip.find("\"nw_ipAddr\":33554442"), std::string::npos) << ip;
    std::string basicText;
    platform::readWholeFile(modelFolder + "/basicParam", basicText);
    EXPECT_EQ(basicText.find("input_bind"), std::string::npos);
    EXPECT_NE(basicText.find("\"basic_deviceName\":\"Hall A\""), std::string::npos);

    CBasicData again(nullptr, modelFolder, "Varduna");
    ASSERT_TRUE(CDualBackupParamStore(&again).loadParam());
    EXPECT_EQ(again.GetDeviceName(), "Hall A");
    EXPECT_EQ(again.GetVpMiscellaneous(), 16 | 32);
    EXPECT_EQ(again.GetDeviceNetWork().getIPString(), "10.0.0.2");

    // A file with only "misc" keeps everything else; an "edid" section without a flag loads 0.
    again.loadParamFromJson(
        nlohmann::json::parse(R"({"misc":{"misc_flag":1},"edid":{"OGEDIDInfo_freq":5000}})"));
    EXPECT_EQ(again.GetDeviceName(), "Hall A");
    EXPECT_EQ(again.GetVpMiscellaneous(), 1);
    EXPECT_EQ(again.GetDeviceOutputEdid().flag, 0);
    EXPECT_EQ(again.GetDeviceOutputEdid().freq, 5000);
}

TEST_F(DeviceDataTest, NetportGroupBatchStopsAtABadIndex) {
    CBasicData basic(nullptr, modelFolder, "Varduna");
    const uint8_t entries[] = {0, 0, 0x10, 0x27 + 1, 16, 0, 1, 0, 2, 0, 5, 0};
    EXPECT_TRUE(basic.SetNetportGroupBright(3, entries, sizeof(entries)));
    tagSNetportGroups g;
    basic.GetNetPortGroups(g);
    EXPECT_EQ(g.groups[0].bright, 0x2810);
    EXPECT_EQ(g.groups[2].bright, 10000);
    EXPECT_FALSE(basic.SetNetportGroupName(16, "x"));
    EXPECT_FALSE(basic.SetNetportGroupBright(3, entries, 3));  // not one whole entry
    EXPECT_EQ(basic.getUDiskConnectInfo(static_cast<EUSBID>(3)), 0);
}

TEST_F(DeviceDataTest, HelperWorkStatusReadyGateAndModelFolders) {
    root.writeFile("/data/local/videoProcessor/saveParam/Vardo/basicParam", "{}");
    root.writeFile("/data/local/videoProcessor/saveParam/keep/me.json", "{}");
    CDeviceSimulatorHelper helper(nullptr);
    const std::string own = helper.getStoreDir();
    EXPECT_TRUE(fs::is_directory(own));
    const bool recognised = CDifferenceTypeFactory::getNowDeviceIDByJson() != EDeviceID_None &&
                            own != paramRoot + "/" + CDifferenceTypeFactory::kFallbackName;
    if (recognised && own != paramRoot + "/Vardo") {
        EXPECT_FALSE(fs::exists(paramRoot + "/Vardo"));
    } else {
        EXPECT_TRUE(fs::exists(paramRoot + "/Vardo"));
    }
    EXPECT_TRUE(fs::exists(paramRoot + "/keep/me.json"));

    EXPECT_EQ(helper.getDevicesWorkStatusBits(), 2u);
    helper.setDeviceWorkStatus(EDeviceWorkStatus_EdidReadBack, 1);
    EXPECT_TRUE(helper.getDevicesWorkStatus(EDeviceWorkStatus_EdidReadBack));
    EXPECT_EQ(helper.getDevicesWorkStatusBits(), 2u);
    helper.setDeviceWorkStatus(EDeviceWorkStatus_FileTransfer, 2);
    EXPECT_EQ(helper.getDevicesWorkStatusBits(), 2u | 8u);
    EXPECT_FALSE(helper.getDevicesWorkStatus(EDeviceWorkStatus_FactoryReset));

    EXPECT_FALSE(helper.GetDeviceParamReady());
    EXPECT_FALSE(CSaveProcessorParamThread::paramReady());
    helper.SetDeviceParamReady(5);
    EXPECT_TRUE(CSaveProcessorParamThread::paramReady());
    EXPECT_TRUE(helper.loadParam());
    EXPECT_EQ(helper.saveParam(), "");
    EXPECT_TRUE(fs::exists(own + "/profile.json"));
    EXPECT_TRUE(fs::exists(own + "/basicParam"));
}

}  // namespace
