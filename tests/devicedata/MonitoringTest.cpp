#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "boards/FakeChassis.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/deviceMonitor/IMonitorManager.h"
#include "module/monitor/CMonitorManager.h"
#include "module/monitor/CMonitoringData.h"
#include "module/paramBackup/CParamBackUpManger.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;

namespace {

// What the monitoring manager asks of the health engine.
struct EngineLog {
    std::vector<MonitorMessage::tagMonitorSwitch> switches;
    std::vector<int> pauses;
    bool deleted = false;
};

struct LoggingEngine : IMonitorManager {
    explicit LoggingEngine(EngineLog* log) : log(log) {}
    ~LoggingEngine() override { log->deleted = true; }
    void monitorSwitchFun(MonitorMessage::tagMonitorSwitch order) override { log->switches.push_back(order); }
    void stopRcvCaputreAndRestart(int ms) override { log->pauses.push_back(ms); }
    EngineLog* log;
};

void writeBytes(const fs::path& file, size_t n) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(n, 'x');
}

}  // namespace

TEST(MonitorManager, ForwardsPausesToTheEngineItStartedAndSwitchesItOffAtTheEnd) {
    EngineLog log;
    {
        CMonitorManager manager;
        manager.stopRcvCaputreAndRestart(6000);  // no engine yet: nothing to forward to

        monitorEngine::setCreator([&log] { return new LoggingEngine(&log); });
        manager.initMonitorModule();
        monitorEngine::setCreator(nullptr);
        ASSERT_EQ(log.switches.size(), 1u);
        const auto& on = log.switches[0];
        EXPECT_TRUE(on.monitorSwitch);
        EXPECT_TRUE(on.enableCaptureDevice);
        EXPECT_FALSE(on.enableCaptureRecv);
        EXPECT_FALSE(on.enableCaputreBoard);
        EXPECT_TRUE(on.customNetportAndRecvIds.empty());

        manager.stopRcvCaputreAndRestart(6000);
        EXPECT_EQ(log.pauses, std::vector<int>{6000});
        EXPECT_FALSE(log.deleted);
    }
    ASSERT_EQ(log.switches.size(), 2u);
    const auto& off = log.switches[1];
    EXPECT_FALSE(off.monitorSwitch || off.enableCaptureDevice || off.enableCaptureRecv ||
                 off.enableCaputreBoard);
    EXPECT_TRUE(log.deleted);
}

TEST(MonitorManager, WithoutAnEngineStartingTheModuleChangesNothing) {
    CMonitorManager manager;
    manager.initMonitorModule();
    manager.loadParamsFromBackup();
    int routes = 0;
    manager.registerHttpApi2Server([&](int, const std::string&, CMonitorManager::HttpHandler) { ++routes; });
    manager.stopRcvCaputreAndRestart(6000);
    EXPECT_EQ(routes, 0);
}

TEST(MonitoringData, SpecialFoldersAreRecountedAgainstTheirQuotas) {
    TempDeviceRoot root;
    CDifferenceTypeFactory::getInstance();
    FakeChassis chassis(root.path() + "/store");
    chassis.groups.createOutputGroup(SScreenGroupId(1));
    chassis.groups.createOutputGroup(SScreenGroupId(3));
    const fs::path og1 = CMonitoringData::outputGroupDir(chassis.helperStoreDir(), 1);
    const fs::path og3 = CMonitoringData::outputGroupDir(chassis.helperStoreDir(), 3);
    const fs::path og5 = CMonitoringData::outputGroupDir(chassis.helperStoreDir(), 5);  // no such group
    writeBytes(og1 / "bkg" / "1" / "src" / "a.png", 100);
    writeBytes(og1 / "bkg" / "1" / "thumb" / "a.png", 1000);  // thumbnails do not count
    writeBytes(og1 / "bkg" / "2" / "src" / "deep" / "b.png", 20);
    writeBytes(og3 / "bkg" / "7" / "src" / "c.png", 3);
    writeBytes(og5 / "bkg" / "1" / "src" / "d.png", 5000);
    writeBytes(og3 / "osd" / "pic" / "id2" / "src" / "e.png", 40);
    writeBytes(og3 / "osd" / "pic" / "id2" / "web" / "e.png", 4000);
    writeBytes(og1 / "osd" / "pic" / "id1" / "src" / "f.png", 2);
    writeBytes(fs::path(CParamBackUpManger::getManualBackupDir()) / "one" / "p.zip", 77);
    writeBytes(fs::path(CParamBackUpManger::backUpRoot()) / "auto.zip", 7000);  // not a manual backup

    CMonitoringData data(&chassis);
    EXPECT_TRUE(data.getSpecialFileMonitoringState().empty()) << "nothing before the first count";
    data.updateBackgroundStorageSize();
    data.updateManualBackupStorageSize();
    data.updateOsdPicStorageSize();
    auto state = data.getSpecialFileMonitoringState();
    ASSERT_EQ(state.size(), 3u);
    struct Want {
        EMonitorFileType type;
        uint64_t used;
        uint64_t limit;
    };
    const Want wants[] = {{EMonitorFileType_BackgroundImage, 123, 209715200},
                          {EMonitorFileType_ManualBackup, 77, 4294967296},
                          {EMonitorFileType_OsdPicture, 42, 209715200}};
    for (const auto& w : wants) {
        SCOPED_TRACE(static_cast<int>(w.type));
        EXPECT_EQ(state[w.type].usedSize, w.used);
        EXPECT_EQ(state[w.type].limitSize, w.limit);
        EXPECT_EQ(state[w.type].remainSize, w.limit - w.used);
    }

    // Over the quota nothing remains; a sparse file takes no real space.
    const fs::path big = og3 / "bkg" / "8" / "src" / "big.png";
    fs::create_directories(big.parent_path());
    std::ofstream(big, std::ios::binary).close();
    fs::resize_file(big, 209715200);
    data.updateBackgroundStorageSize();
    state = data.getSpecialFileMonitoringState();
    EXPECT_EQ(state[EMonitorFileType_BackgroundImage].usedSize, 209715323u);
    EXPECT_EQ(state[EMonitorFileType_BackgroundImage].remainSize, 0u);

    // Folders removed: counted again from nothing.
    fs::remove_all(CParamBackUpManger::backUpRoot());
    data.updateManualBackupStorageSize();
    EXPECT_EQ(data.getSpecialFileMonitoringState()[EMonitorFileType_ManualBackup].usedSize, 0u);
}
