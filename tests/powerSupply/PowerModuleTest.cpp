#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>
#include <memory>

#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/subBoard/powerSupply/CPowerModuleBase.h"
#include "module/subBoard/powerSupply/IPowerBus.h"
#include "platform/Gpio.h"
#include "platform/emu/PmbusSupply.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"
#include "utils/device/CRkVendorStorage.h"

namespace {

class EmuPowerBus : public IPowerBus {
  public:
    int ReadByte(uint8_t address8, uint8_t command, uint8_t* buffer, size_t length) override {
        return bus.read(address8, command, buffer, length) ? 0 : -1;
    }
    platform::emu::PmbusSupplyBus bus;
};

class PowerModule : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root.writeFile("/data/local/videoProcessor/defaultConfig.json", "{\"deviceId\":39}");
        CDifferenceTypeFactory::resetCacheForTest();
        m_bus = std::make_shared<EmuPowerBus>();
        setPowerBus(m_bus);
        m_module.reset(CDifferenceTypeFactory::createDifferenceTypeObj<CPowerModuleBase*>("CPowerModule"));
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        m_module.reset();
        setPowerBus(nullptr);
        CDifferenceTypeFactory::resetCacheForTest();
    }
    uint8_t vendorByte(size_t i) {
        unsigned char item[2] = {};
        CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
        return item[i];
    }
    TempDeviceRoot m_root;
    std::shared_ptr<EmuPowerBus> m_bus;
    std::unique_ptr<CPowerModuleBase> m_module;
};

}  // namespace

TEST_F(PowerModule, ModelTablesGiveSlotsAndAddresses) {
    EXPECT_EQ(m_module->getDevicePowerCount(), 4);
    EXPECT_EQ(m_module->getJDInfoMap(),
              (std::map<PowerID, uint8_t>{{0, 0xB0}, {1, 0xB2}, {2, 0xB4}, {3, 0xB6}}));
    m_root.writeFile("/data/local/videoProcessor/defaultConfig.json", "{\"deviceId\":35}");
    CDifferenceTypeFactory::resetCacheForTest();
    std::unique_ptr<CPowerModuleBase> tolvane(
        CDifferenceTypeFactory::createDifferenceTypeObj<CPowerModuleBase*>("CPowerModule"));
    ASSERT_NE(tolvane, nullptr);
    EXPECT_EQ(tolvane->getDevicePowerCount(), 2);
    EXPECT_EQ(tolvane->getPowerConnected().size(), 2u);
}

TEST_F(PowerModule, PlugPullAndReplaceAcrossRefreshes) {
    CapturedLog log;
    m_bus->bus.plug(0xB0, platform::emu::PmbusSupply::make("Great Wall"));
    m_bus->bus.plug(0xB4, platform::emu::PmbusSupply::make("FSP"));
    ASSERT_TRUE(m_module->refreshPowerStatus());
    ASSERT_TRUE(m_module->refreshPowerStatus());
    EXPECT_EQ(log.count("JD0 recognieze GreadWallCRPS800N2"), 1);  // recognised once, kept after
    EXPECT_EQ(log.count("JD2 recognieze FSPGroup2Q01A"), 1);
    EXPECT_EQ(m_module->getPowerConnected(),
              (std::map<PowerID, bool>{{0, true}, {1, false}, {2, true}, {3, false}}));
    EXPECT_EQ(m_module->getPowerSupply().at(0), 330);  // 220 V x 1.5 A
    auto fans = m_module->getPowerFanSpeed();
    EXPECT_TRUE(fans.at(0).running());
    EXPECT_EQ(fans.at(0).speed(), 8000);
    EXPECT_EQ(fans.at(0).kind(), 2);
    EXPECT_EQ(m_module->getPowerTemperature().at(0).size(), 3u);
    EXPECT_EQ(m_module->getPowerTemperature().at(2).size(), 1u);
    EXPECT_TRUE(m_module->getPowerTemperature().at(1).empty());

    // Pulled out: reader gone, one pull-out line, zero readings with slot and kind still set.
    m_bus->bus.pull(0xB0);
    ASSERT_TRUE(m_module->refreshPowerStatus());
    ASSERT_TRUE(m_module->refreshPowerStatus());
    EXPECT_EQ(log.count("power JD0 is pull out!!!"), 1);
    EXPECT_FALSE(m_module->getPowerConnected().at(0));
    EXPECT_EQ(m_module->getPowerSupply().at(0), 0);
    auto empty = m_module->getPowerFanSpeed().at(0);
    EXPECT_EQ(std::vector<uint8_t>(empty.bytes, empty.bytes + 8),
              (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0}));

    // A Great Wall supply replaced by an FSP one in the same slot.
    m_bus->bus.plug(0xB6, platform::emu::PmbusSupply::make("Great Wall"));
    ASSERT_TRUE(m_module->refreshPowerStatus());
    m_bus->bus.plug(0xB6, platform::emu::PmbusSupply::make("FSP"));
    ASSERT_TRUE(m_module->refreshPowerStatus());
    EXPECT_EQ(log.count("JD3 recognieze FSPGroup2Q01A"), 1);
    EXPECT_TRUE(m_module->getPowerConnected().at(3));
}

TEST_F(PowerModule, PowerOnModeInVendorStorageAndParameterFile) {
    ASSERT_FALSE(CPowerModuleBase::modeInPowerController());
    ASSERT_TRUE(m_module->setDevicePowerOnMode(DEVICE_POWER_ON_MODE_ON_PLUG));
    EXPECT_EQ(vendorByte(0), 0);
    EXPECT_EQ(m_module->getDevicePowerOnModeFromVendor(), 1);
    ASSERT_TRUE(m_module->setDevicePowerOnMode(DEVICE_POWER_ON_MODE_MANUAL));
    EXPECT_EQ(vendorByte(0), 1);
    EXPECT_EQ(m_module->getDevicePowerOnMode(), DEVICE_POWER_ON_MODE_MANUAL);

    nlohmann::json value;
    ASSERT_TRUE(m_module->paramToJson(value));
    EXPECT_EQ(value, (nlohmann::json{{"device_power_on_mode", 0}}));
    // A missing or wrong-typed mode applies 1; a floating number is converted.
    ASSERT_TRUE(m_module->loadParamFromJson(nlohmann::json{{"device_power_on_mode", "0"}}));
    EXPECT_EQ(vendorByte(0), 0);
    ASSERT_TRUE(m_module->loadParamFromJson(nlohmann::json{{"device_power_on_mode", 0.0}}));
    EXPECT_EQ(vendorByte(0), 1);

    // The boot flag byte is independent of the mode byte.
    m_module->setPowerBootFlag(true);
    EXPECT_EQ(vendorByte(1), 1);
    EXPECT_EQ(vendorByte(0), 1);
}

TEST_F(PowerModule, ProgramIsPutBackOnlyWhenItsChecksumMatches) {
    std::string program = m_root("/system/bin/qrdprocessortools");
    std::string backup = m_root("/data/backup/qrdprocessortools");
    EXPECT_FALSE(m_module->removeProgram(program, backup, "qrdprocessortools"));
    EXPECT_FALSE(std::filesystem::exists(backup));

    m_root.writeFile("/system/bin/qrdprocessortools", "program v1");
    ASSERT_TRUE(m_module->removeProgram(program, backup, "qrdprocessortools"));
    EXPECT_FALSE(std::filesystem::exists(program));
    ASSERT_TRUE(m_module->recoverProgram(backup, program, "qrdprocessortools"));
    EXPECT_EQ(m_root.readFile("/system/bin/qrdprocessortools"), "program v1");

    // A backup changed after it was stored is refused and the program is left as it is.
    m_root.writeFile("/data/backup/qrdprocessortools", "tampered");
    EXPECT_FALSE(m_module->recoverProgram(backup, program, "qrdprocessortools"));
    EXPECT_EQ(m_root.readFile("/system/bin/qrdprocessortools"), "program v1");
}

TEST_F(PowerModule, StatusReadsNeverUseAReaderARefreshReplaces) {
    // The monitoring tick and the HTTP monitor both refresh and read; a reader deleted by one
    // refresh must never be in use by a read on the other thread (ASan sees it if it is).
    std::atomic<bool> stop{false};
    std::thread refresher([&] {
        for (int i = 0; i < 300; ++i) {
            m_bus->bus.plug(0xB0, platform::emu::PmbusSupply::make(i % 2 == 0 ? "FSP" : "Great Wall"));
            if (i % 3 == 0) {
                m_bus->bus.pull(0xB0);
            }
            m_module->refreshPowerStatus();
        }
        stop = true;
    });
    int reads = 0;
    while (!stop) {
        m_module->getPowerConnected();
        m_module->getPowerSupply();
        m_module->getPowerFanSpeed();
        m_module->getPowerTemperature();
        ++reads;
    }
    refresher.join();
    EXPECT_GT(reads, 0);
}

TEST_F(PowerModule, RecoveredProgramReplacesTheOldOneByRenameWithProgramRights) {
    std::string program = m_root("/system/bin/qrdprocessortools");
    std::string backup = m_root("/data/backup/qrdprocessortools");
    m_root.writeFile("/system/bin/qrdprocessortools", "program v2");
    ASSERT_TRUE(m_module->removeProgram(program, backup, "qrdprocessortools"));
    // A program that came back in the meantime is replaced in one step, never deleted first.
    m_root.writeFile("/system/bin/qrdprocessortools", "half-written");
    std::filesystem::permissions(program, std::filesystem::perms::owner_read);
    ASSERT_TRUE(m_module->recoverProgram(backup, program, "qrdprocessortools"));
    EXPECT_EQ(m_root.readFile("/system/bin/qrdprocessortools"), "program v2");
    EXPECT_EQ(std::filesystem::status(program).permissions(),
              std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
    EXPECT_FALSE(std::filesystem::exists(program + ".recover"));
}

TEST_F(PowerModule, FactoryResetSwitchesPowerOnByPluggingBackOn) {
    m_module->setDevicePowerOnMode(DEVICE_POWER_ON_MODE_MANUAL);
    ASSERT_EQ(vendorByte(0), 1);
    // Without a host client every push stays queued where the test sees it.
    std::unique_ptr<CActiveUploadDataThread> own;
    if (CActiveUploadDataThread::current() == nullptr) {
        own = std::make_unique<CActiveUploadDataThread>();
    }
    CActiveUploadDataThread& uploads = *CActiveUploadDataThread::current();
    const size_t before = uploads.pendingCount();
    Msg::SFactoryReset reset;
    reset.cmdId = 0x4321;
    SelfMessager::publish_sync(std::string("factoryReset"), reset);
    EXPECT_EQ(uploads.pendingCount(), before + 1) << "the monitoring state goes to the requester";
    EXPECT_EQ(vendorByte(0), 0);
    EXPECT_EQ(m_module->getDevicePowerOnMode(), DEVICE_POWER_ON_MODE_ON_PLUG);
}
