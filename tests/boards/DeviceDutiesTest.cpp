#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FpgaStandIns.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/monitor/CMonitoringData.h"
#include "module/paramBackup/CParamBackUpManger.h"
#include "module/subBoard/CentralControlBoard/CCentralCentrolWorker.h"
#include "module/subBoard/previewBoard/CPreviewBoardSimulator.h"
#include "module/subBoard/previewBoard/CPreviewFrames.h"
#include "module/subBoard/previewBoard/previewDetectAnswer.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/NetworkInterfaces.h"
#include "support/TempDeviceRoot.h"

namespace {

class Card : public CSubBoardSimulator {
  public:
    explicit Card(uint16_t slot)
        : CSubBoardSimulator(slot, static_cast<ESubBoardID>(33), EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}, {SAllChipIdx(1), EBoardChipType_FPGA}});
    }
};

struct DeviceDuties : FpgaFrameFixture {
    std::unique_ptr<CActiveUploadDataThread> host;

    void SetUp() override {
        FpgaFrameFixture::SetUp();
        host = std::make_unique<CActiveUploadDataThread>();
        platform::emulatedNetworkInterfaces().clear();
        platform::setNetworkInterfaces(&platform::emulatedNetworkInterfaces());
        std::lock_guard<std::mutex> lock(CNetworkUtils::getSNetworkStateMapMutex());
        CNetworkUtils::getSNetworkStateMap().clear();
    }
    void TearDown() override {
        platform::setNetworkInterfaces(nullptr);
        host.reset();
        FpgaFrameFixture::TearDown();
    }
    // Class names pushed since the last call.
    std::vector<std::string> takePushes() {
        std::vector<std::string> out;
        for (const auto& p : host->pendingPushes()) {
            out.push_back(p->getClassName());
        }
        host.reset();
        host = std::make_unique<CActiveUploadDataThread>();
        return out;
    }
    static platform::InterfaceState eth0(bool running, uint8_t lastOctet) {
        platform::InterfaceState s;
        s.up = true;
        s.running = running;
        s.hasAddress = true;
        s.addr = {192, 168, 1, lastOctet};
        s.mask = {255, 255, 255, 0};
        s.mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
        return s;
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(DeviceDuties, EthernetWatchPushesOnlyOnChange) {
    platform::emulatedNetworkInterfaces().setInterface("eth0", eth0(true, 10));
    helper->DetectEthernetState();
    EXPECT_EQ(takePushes(), (Names{"CUpload0060", "CUpload0061"}));
    helper->DetectEthernetState();
    EXPECT_TRUE(takePushes().empty());

    // The address moves while the link stays up.
    platform::emulatedNetworkInterfaces().setInterface("eth0", eth0(true, 20));
    helper->DetectEthernetState();
    EXPECT_EQ(takePushes(), (Names{"CUpload0061"}));
    helper->DetectEthernetState();
    EXPECT_TRUE(takePushes().empty());

    // Link down, then back.
    platform::emulatedNetworkInterfaces().setInterface("eth0", eth0(false, 20));
    helper->DetectEthernetState();
    EXPECT_EQ(takePushes(), (Names{"CUpload0060", "CUpload0061"}));
    platform::emulatedNetworkInterfaces().setInterface("eth0", eth0(true, 20));
    helper->DetectEthernetState();
    EXPECT_EQ(takePushes(), (Names{"CUpload0060", "CUpload0061"}));

    // An interface that cannot be read counts as down.
    platform::emulatedNetworkInterfaces().removeInterface("eth0");
    helper->DetectEthernetState();
    EXPECT_EQ(takePushes(), (Names{"CUpload0060", "CUpload0061"}));
}

TEST_F(DeviceDuties, EthernetWatchKeepsTheStoredHardwareAddressLive) {
    tagSNetworkSetting stored = helper->getBasicData()->GetDeviceNetWork();
    std::fill(stored.further.begin(), stored.further.begin() + 6, 0);
    helper->getBasicData()->SetDeviceNetwork(stored);
    platform::emulatedNetworkInterfaces().setInterface("eth0", eth0(true, 10));
    helper->DetectEthernetState();
    const auto after = helper->getBasicData()->GetDeviceNetWork();
    EXPECT_EQ(std::vector<uint8_t>(after.further.begin(), after.further.begin() + 6),
              (std::vector<uint8_t>{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(after.ipAddr, stored.ipAddr);
}

TEST_F(DeviceDuties, UpgradeFlagsAreBitsOfTheChipsStatusByte) {
    Card* card = chassis->add(new Card(0x1001));
    auto* v = card->GetChipSimluator(SAllChipIdx(1))->GetChipVersionInfo();
    ASSERT_NE(v, nullptr);
    const SSameTypeChipIdx second(1);
    const ESubBoardID type = card->GetBoardType();
    struct Case {
        uint8_t flags;
        ECheckUpgradeState state;
        bool expected;
    };
    const Case cases[] = {
        {0x01, ECheckUpgradeState_VerifyOk, true},         {0x0E, ECheckUpgradeState_VerifyOk, false},
        {0x08, ECheckUpgradeState_EraseOk, true},          {0x07, ECheckUpgradeState_EraseOk, false},
        {0x04, ECheckUpgradeState_VerifyDone, true},       {0x02, ECheckUpgradeState_Bit1, true},
        {0xFF, static_cast<ECheckUpgradeState>(4), false}, {0xFF, static_cast<ECheckUpgradeState>(5), false},
    };
    for (const auto& c : cases) {
        v->statusFlags = c.flags;
        EXPECT_EQ(helper->GetUpgradeStatus(0x1001, type, EBoardChipType_FPGA, second, c.state), c.expected)
            << int(c.flags) << " " << int(c.state);
    }
    // Unknown chip or board.
    EXPECT_FALSE(helper->GetUpgradeStatus(0x1001, type, EBoardChipType_FPGA, SSameTypeChipIdx(2),
                                          ECheckUpgradeState_VerifyOk));
    EXPECT_FALSE(helper->GetUpgradeStatus(0x1001, type, EBoardChipType_ARM, SSameTypeChipIdx(0),
                                          ECheckUpgradeState_VerifyOk));
    EXPECT_FALSE(
        helper->GetUpgradeStatus(0x1002, type, EBoardChipType_FPGA, second, ECheckUpgradeState_VerifyOk));

    v->statusFlags = 0x0F;
    card->GetChipSimluator(SAllChipIdx(0))->GetChipVersionInfo()->statusFlags = 0x0F;
    helper->ClearUpgradeFlag(0x1001, type, EBoardChipType_FPGA, second);
    EXPECT_EQ(v->statusFlags, 0);
    EXPECT_EQ(card->GetChipSimluator(SAllChipIdx(0))->GetChipVersionInfo()->statusFlags, 0x0F);
}

TEST_F(DeviceDuties, FactoryResetEmptiesTheGroupsAndTheBackupsUnlessKept) {
    const std::string backups = CParamBackUpManger::backUpRoot();
    std::filesystem::create_directories(backups + "/manual");
    std::ofstream(backups + "/manual/one.zip") << "x";
    chassis->groups.createOutputGroup(SScreenGroupId(0));
    chassis->groups.createOutputGroup(SScreenGroupId(3));
    addBackBoard();

    helper->restorefactorysettings(1, 0, 0, 0, 1, 0, tagSInterface{});
    EXPECT_TRUE(chassis->groups.getVectorOutputGroup().empty());
    EXPECT_TRUE(std::filesystem::exists(backups + "/manual/one.zip"));
    // The power-on push of the whole device (its layer batch on the back board, which carries the
    // OSD batch too), before the groups went.
    const auto frames = drainFrames();
    EXPECT_EQ(cmdsOf(frames), (std::vector<uint8_t>{0x48, 0x48}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1][50], EBatchParamType_Picture);

    helper->restorefactorysettings(0, 0, 0, 0, 0, 0, tagSInterface{});
    EXPECT_FALSE(std::filesystem::exists(backups + "/manual"));
    EXPECT_TRUE(std::filesystem::is_directory(backups));
}

namespace {
class PreviewBoard : public CPreviewBoardSimulator {
  public:
    PreviewBoard(uint16_t slot, uint8_t valid)
        : CPreviewBoardSimulator(slot, static_cast<ESubBoardID>(0x60), EBoardSET_Preview, valid, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(0x60), EBoardSET_Preview, valid);
    }
    CPreviewVideoOutputPortSimulator* addOutput(uint8_t chipPort) {
        return createPortSimulator<CPreviewVideoOutputPortSimulator>(EVideoPortType_None, SAllChipIdx(0),
                                                                     SFpgaChipPort(chipPort), this);
    }
};
}  // namespace

TEST_F(DeviceDuties, FactoryResetReturnsEveryPreviewOutputToSinglePagesAndPushesEachBoard) {
    auto* first = chassis->add(new PreviewBoard(0x1020, 1));
    auto* absent = chassis->add(new PreviewBoard(0x1021, 0));
    auto* bare = chassis->add(new PreviewBoard(0x1022, 1));
    CPreviewVideoOutputPortSimulator* out0 = first->addOutput(0);
    auto* sub =
        new CPreviewVideoOutputPortSimulator(EVideoPortType_None, SAllChipIdx(0), SFpgaChipPort(1), first);
    ASSERT_TRUE(out0->addSubPort(sub));
    CPreviewVideoOutputPortSimulator* absentOut = absent->addOutput(0);
    chassis->groups.createOutputGroup(SScreenGroupId(4));
    CCentralCentrolWorker::clearCommandsRun();
    const size_t samplesBefore = CA2FPreviewFrame::getEchoSamples().size();
    const size_t layoutsBefore = CAtpFrame::getEchoLayouts().size();

    helper->restorefactorysettings(0, 0, 0, 0, 1, 0, tagSInterface{});

    EXPECT_EQ(CCentralCentrolWorker::commandsRun(),
              (std::vector<tagECentralControlCmdType>{ECentralControlCmdType_Reset}));
    const auto samples = CA2FPreviewFrame::getEchoSamples();
    ASSERT_EQ(samples.size(), samplesBefore + 1);
    EXPECT_EQ(samples.back().groups, 1u) << "the echo is reset for the groups that were there";
    EXPECT_FALSE(samples.back().enable);
    // The power-on push of the reset sends the echo layout, the reset then switches it off.
    const auto layouts = CAtpFrame::getEchoLayouts();
    ASSERT_EQ(layouts.size(), layoutsBefore + 2);
    EXPECT_FALSE(layouts.back());

    for (CPreviewVideoOutputPortSimulator* port : {out0, sub}) {
        const auto mode = port->getPortDisplay()->getDisplayModeInfo();
        EXPECT_EQ(mode.mode, 3);
        EXPECT_EQ(mode.value, 5);
        EXPECT_EQ(port->getPortDisplay()->getSinglePageLayouts(), 1u);
    }
    EXPECT_EQ(absentOut->getPortDisplay()->getSinglePageLayouts(), 0u) << "only available boards are reset";

    std::vector<SBoard> pushedBoards;
    for (const auto& p : host->pendingPushes()) {
        if (auto upload = std::dynamic_pointer_cast<CUpload009c>(p)) {
            auto boards = upload->getPreviewBoards();
            pushedBoards.insert(pushedBoards.end(), boards.begin(), boards.end());
            EXPECT_EQ(boards.size(), 1u) << "one push per preview board";
        }
    }
    const auto type = static_cast<ESubBoardID>(0x60);
    EXPECT_EQ(pushedBoards, (std::vector<SBoard>{first->getBoardKey(), bare->getBoardKey()}));
    EXPECT_EQ(pushedBoards.back(), SBoard(0x1022, type));
}

TEST_F(DeviceDuties, FactoryResetThatRemovesTheBackupsRecountsTheirSpace) {
    const std::string manual = CParamBackUpManger::getManualBackupDir();
    std::filesystem::create_directories(manual);
    std::ofstream(manual + "/one.zip") << std::string(100, 'x');
    CMonitoringData* monitoring = helper->getMonitoringData();
    ASSERT_NE(monitoring, nullptr);
    monitoring->updateManualBackupStorageSize();
    ASSERT_EQ(monitoring->getSpecialFileMonitoringState()[EMonitorFileType_ManualBackup].usedSize, 100u);

    helper->restorefactorysettings(0, 0, 0, 0, 0, 0, tagSInterface{});
    EXPECT_EQ(monitoring->getSpecialFileMonitoringState()[EMonitorFileType_ManualBackup].usedSize, 0u);
}
