#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "core/factory/CObjectFactory.h"
#include "hostlink/HostFrameBuilder.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "module/base/simulator/startup/htaFrame00a4.h"
#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"
#include "module/subBoard/powerSupply/CPowerModuleBase.h"
#include "platform/emu/EmulatedChassis.h"
#include "platform/emu/EmulatedI2c.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/thread/CThreadManager.h"
#include "support/TempDeviceRoot.h"
#include "utils/crypto/CBuiltInKeys.h"
#include "utils/device/CRkVendorStorage.h"

using platform::emu::EmulatedI2cBuses;

namespace {

const std::vector<uint8_t> kPattern = {'T', 'r', 'e', 'l', 'l', 'a', 'n', 'P',
                                       'o', 'w', 'e', 'r', 'C', 't', 'l', '!'};

FrameList run(uint8_t sub, const std::vector<uint8_t>& payload, uint16_t cmdId = 0x0102) {
    HostFrame f;
    f.command = 0x00a4;
    f.sub = sub;
    f.cmdId = cmdId;
    f.payload = payload;
    char name[32];
    std::snprintf(name, sizeof(name), "CHostToArmFrame00a4%02x", sub);
    auto handler = CObjectFactory::createSharedPtrObject<CBaseFrame>(name);
    EXPECT_NE(handler, nullptr) << name;
    if (!handler) {
        return {};
    }
    handler->setFrameWrapper(f.wrapper());
    return handler->process();
}

// Frames the power controller received on bus 7.
std::vector<std::vector<uint8_t>> controllerWrites() {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& t : EmulatedI2cBuses::instance().records()) {
        if (t.bus == 7 && !t.messages.empty()) {
            out.push_back(t.messages[0].bytes);
        }
    }
    return out;
}

// The power frames leave through the I2C-7 output thread: waits until `count` writes reached the
// controller (or a generous limit passed) and gives them.
std::vector<std::vector<uint8_t>> controllerWritesAfter(size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto writes = controllerWrites();
    while (writes.size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        writes = controllerWrites();
    }
    return writes;
}

class PowerCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root.writeFile("/data/local/videoProcessor/defaultConfig.json", "{\"deviceId\":39}");
        CDifferenceTypeFactory::resetCacheForTest();
        platform::emu::loadEmulatedChassis(platform::emu::ChassisDescription::defaults());
        EmulatedI2cBuses::instance().clearRecords();
    }
    void TearDown() override { CDifferenceTypeFactory::resetCacheForTest(); }
    TempDeviceRoot m_root;
};

}  // namespace

TEST_F(PowerCommands, RebootAndShutdownOnlyWithTheWholePattern) {
    auto rebootFrame = CRkToArmPowerFrame::buildPowerFrame(CRkToArmPowerFrame::kRebootCommand, 5);
    rebootFrame.insert(rebootFrame.begin(), CRkToArmPowerFrame::kFrameRegister);
    auto shutdownFrame = CRkToArmPowerFrame::buildPowerFrame(CRkToArmPowerFrame::kShutdownCommand, 0);
    shutdownFrame.insert(shutdownFrame.begin(), CRkToArmPowerFrame::kFrameRegister);

    auto changed = kPattern;
    changed[15] ^= 1;
    auto shortened = std::vector<uint8_t>(kPattern.begin(), kPattern.end() - 1);
    for (uint8_t sub : {0x02, 0x05}) {
        EmulatedI2cBuses::instance().clearRecords();
        EXPECT_TRUE(run(sub, changed).empty() || run(sub, changed).front() == nullptr);
        run(sub, shortened);  // padded with a zero byte: not the pattern
        run(sub, {});
        EXPECT_TRUE(controllerWrites().empty()) << int(sub);
        run(sub, kPattern);
        // Frames of the refused requests would have left before this one.
        EXPECT_EQ(controllerWritesAfter(1),
                  (std::vector<std::vector<uint8_t>>{sub == 2 ? rebootFrame : shutdownFrame}));
    }

    // The pattern is a setting shared with the host software.
    m_root.writeFile(CBuiltInKeys::kSettingsFile, R"({"powerCommandPattern":"0123456789abcdef"})");
    EmulatedI2cBuses::instance().clearRecords();
    run(0x02, kPattern);
    EXPECT_TRUE(controllerWrites().empty());
    run(0x02,
        std::vector<uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'});
    EXPECT_EQ(controllerWritesAfter(1).size(), 1u);
}

TEST_F(PowerCommands, PowerOnModeIsStoredPushedAndSaved) {
    std::unique_ptr<CPowerModuleBase> module(
        CDifferenceTypeFactory::createDifferenceTypeObj<CPowerModuleBase*>("CPowerModule"));
    ASSERT_NE(module, nullptr);
    // Without a host client every push stays queued where the test sees it.
    std::unique_ptr<CActiveUploadDataThread> own;
    if (CActiveUploadDataThread::current() == nullptr) {
        own = std::make_unique<CActiveUploadDataThread>();
    }
    CActiveUploadDataThread& uploads = *CActiveUploadDataThread::current();
    const size_t before = uploads.pendingCount();
    run(0x03, {0});
    EXPECT_EQ(module->getDevicePowerOnMode(), DEVICE_POWER_ON_MODE_MANUAL);
    uint8_t item[2] = {};
    CRkVendorStorage::readVendorStorage(VENDOR_POWER_ON_SETTING, item, sizeof(item));
    EXPECT_EQ(item[0], 1);
    EXPECT_EQ(uploads.pendingCount(), before + 1) << "the monitoring state goes to the requester";

    run(0x03, {1});
    EXPECT_EQ(module->getDevicePowerOnMode(), DEVICE_POWER_ON_MODE_ON_PLUG);
    EXPECT_EQ(uploads.pendingCount(), before + 2);

    // 00a401 does nothing at all.
    EmulatedI2cBuses::instance().clearRecords();
    EXPECT_TRUE(run(0x01, kPattern).empty() || run(0x01, kPattern).front() == nullptr);
    EXPECT_EQ(uploads.pendingCount(), before + 2);
    EXPECT_TRUE(controllerWrites().empty());
}

TEST_F(PowerCommands, RebootWaitsForAWriteBatchInProgress) {
    CThreadManager* threads = CCenterManager::getInstance().getThreadManager();
    ASSERT_NE(threads, nullptr);
    threads->init();
    CSaveProcessorParamThread* saver = threads->getSaveProcessorParamThread();
    ASSERT_NE(saver, nullptr);

    std::unique_lock<std::mutex> batch(saver->m_saveParamMutex);  // a batch is being written
    std::atomic<bool> returned{false};
    std::thread handler([&] {
        run(0x02, kPattern);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(controllerWrites().empty()) << "no power request while a batch is written";
    batch.unlock();
    handler.join();
    EXPECT_EQ(controllerWritesAfter(1).size(), 1u);
}
