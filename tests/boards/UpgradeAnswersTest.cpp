#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ChassisFixture.h"
#include "core/factory/CObjectFactory.h"
#include "hostlink/HostFrameBuilder.h"
#include "hostlink/QueryAnswer.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/CHostToArmFrame000100.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/upgrade/CUpgradeFileProcess.h"
#include "module/base/upgrade/CUpgradeManager.h"
#include "module/base/upgrade/dataToHost/upgradeDetectAnswer.h"
#include "runtime/app/CCenterManager.h"
#include "support/TempDeviceRoot.h"

namespace {

class Card : public CSubBoardSimulator {
  public:
    Card(uint16_t slot, ESubBoardID type = static_cast<ESubBoardID>(33))
        : CSubBoardSimulator(slot, type, EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Input, 1);
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}, {SAllChipIdx(1), EBoardChipType_ARM}});
    }
};

// An upgrade selection: count, record size, then the records (slot, type, -, program type, index).
std::vector<uint8_t> selection(uint8_t count, uint8_t recordSize,
                               const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> p(3, 0);  // parameter bytes 18 to 20 of the block
    p[1] = count;
    p[2] = recordSize;
    for (const auto& r : records) {
        p.insert(p.end(), r.begin(), r.end());
    }
    return p;
}

std::vector<uint8_t> target(uint16_t slot, uint8_t type, uint8_t program, uint8_t idx, size_t size) {
    std::vector<uint8_t> r(size, 0);
    bytes::putLE16(r.data(), slot);
    r[2] = type;
    r[4] = program;
    r[5] = idx;
    return r;
}

struct UpgradeAnswers : ChassisFixture {
    CUpgradeManager* manager = nullptr;

    void SetUp() override {
        ChassisFixture::SetUp();
        manager = CCenterManager::getInstance().getUpgradeManager();
        manager->setUpgradeStarted(false);
        manager->setRunUpgrade(false);
        manager->clearUpgradeQueues();
    }
    void TearDown() override {
        chassis.reset();
        manager->clearUpgradeQueues();
        manager->setUpgradeStarted(false);
        ChassisFixture::TearDown();
    }
};

}  // namespace

TEST(FrontPanelFlash, FrameCarriesTheRecordBehindAnEightByteHead) {
    std::vector<uint8_t> record(64);
    for (size_t i = 0; i < record.size(); ++i) {
        record[i] = static_cast<uint8_t>(0x40 + i);
    }
    const auto f = COpFlash::buildFrontPanelFrame(43, record.data());
    ASSERT_EQ(f.size(), 35u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 8),
              (std::vector<uint8_t>{6, 0, 0, 35, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 8, f.end()),
              std::vector<uint8_t>(record.begin(), record.begin() + 27));
    EXPECT_TRUE(COpFlash::buildFrontPanelFrame(15, record.data()).empty());
    EXPECT_TRUE(COpFlash::buildFrontPanelFrame(43, nullptr).empty());
    EXPECT_EQ(COpFlash::buildFrontPanelFrame(16, record.data()).size(), 8u);
}

TEST_F(UpgradeAnswers, UpgradeStatusHeaderAndChipRecords) {
    auto empty = queryBlock(0x006D);
    ASSERT_EQ(empty.size(), 160u);
    EXPECT_EQ(bytes::getLE16(empty.data() + 4), 0x006D);
    EXPECT_EQ(bytes::getLE16(empty.data() + 6), 160);
    EXPECT_EQ(bytes::getLE32(empty.data() + 8), 12u);
    EXPECT_EQ(empty[12], 0);
    EXPECT_EQ(bytes::getLE16(empty.data() + 18), 0);
    const std::string ftp(reinterpret_cast<const char*>(empty.data() + 32));
    EXPECT_EQ(ftp.rfind("ftp://", 0), 0u);
    EXPECT_NE(ftp.find("/program/"), std::string::npos);

    CUpgradeFileProcess* files = helper->getUDiskUpgrade();
    files->setTypeError(0x0A1234);
    files->setRemainSeconds(77);
    files->setUnPackStatus(4);
    SRkUpgradeProcessor a;
    a.slot = 0x1001;
    a.boardType = 33;
    a.programType = 1;
    a.programIdx = SSameTypeChipIdx(0);
    SRkUpgradeProcessor b = a;
    b.slot = 0x1002;
    b.programType = 2;
    b.boardType2 = 99;
    files->setUpgradeStatus(a, {50, 0, 0});
    files->setUpgradeStatus(b, {100, 1, 0});
    manager->setUpgradeStarted(true);
    auto two = queryBlock(0x006D);
    ASSERT_EQ(two.size(), 184u);
    EXPECT_EQ(bytes::getLE16(two.data() + 6), 184);
    EXPECT_EQ(two[12], 2);
    EXPECT_EQ(two[13], 4);
    EXPECT_EQ(two[14], 1);
    EXPECT_EQ(bytes::getLE16(two.data() + 15), 0x1234);
    EXPECT_EQ(two[17], 0x0A);
    EXPECT_EQ(bytes::getLE16(two.data() + 18), 7500);
    EXPECT_EQ(bytes::getLE16(two.data() + 20), 77);
    const uint8_t* r0 = two.data() + 160;
    const uint8_t* r1 = two.data() + 172;
    EXPECT_EQ(std::vector<uint8_t>(r0, r0 + 12),
              (std::vector<uint8_t>{0x01, 0x10, 33, 0, 1, 0, 0, 0x88, 0x13, 33, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(r1, r1 + 12),
              (std::vector<uint8_t>{0x02, 0x10, 33, 0, 2, 0, 1, 0x10, 0x27, 99, 0, 0}));
}

TEST_F(UpgradeAnswers, PackInformationPerChipAndUsbState) {
    Card* card = chassis->add(new Card(0x1001));
    tagSFirmwarePack failed;
    failed.boardType = static_cast<ESubBoardID>(33);
    failed.chipType = EFirmwareBlockChipType_Fpga;
    tagSFirmwarePack matched;
    matched.boardType = static_cast<ESubBoardID>(33);
    matched.chipType = EFirmwareBlockChipType_Arm;
    matched.header.majorVersion = 0x0203;
    matched.header.minorVersion = 0x0104;
    matched.header.svnNumber = 4321;
    card->GetChipSimluator(SAllChipIdx(0))->SetChipFirmwarePackStatus(E_PCBVersionError, &failed);
    card->GetChipSimluator(SAllChipIdx(1))->SetChipFirmwarePackStatus(E_UnpackSuccess, &matched);
    card->GetChipSimluator(SAllChipIdx(1))->GetChipVersionInfo()->reserved[0] = 0x5A;

    auto a = queryBlock(0x006E);
    ASSERT_EQ(a.size(), 96u);
    EXPECT_EQ(bytes::getLE16(a.data() + 6), 96);
    EXPECT_EQ(bytes::getLE32(a.data() + 8), 32u);
    EXPECT_EQ(a[12], 2);
    EXPECT_EQ(a[13], CDetect006e::kUsbNone);
    // The failed pack of chip 0.
    std::vector<uint8_t> first(a.begin() + 32, a.begin() + 64);
    std::vector<uint8_t> want(32, 0);
    want[0] = 33;
    want[1] = EBoardChipType_FPGA;
    bytes::putLE16(want.data() + 8, 0x1001);
    want[10] = E_PCBVersionError;
    want[20] = 33;
    EXPECT_EQ(first, want);
    std::vector<uint8_t> second(a.begin() + 64, a.end());
    want.assign(32, 0);
    want[0] = 33;
    want[1] = EBoardChipType_ARM;
    want[2] = 0;
    want[3] = 0x03;
    want[4] = 0x04;
    bytes::putLE16(want.data() + 5, 4321);
    want[7] = 0x5A;
    bytes::putLE16(want.data() + 8, 0x1001);
    want[20] = 33;
    EXPECT_EQ(second, want);

    helper->getUDiskUpgrade()->setUDiskExitFlag(true);
    EXPECT_EQ(queryBlock(0x006E)[13], CDetect006e::kUsbNoFile);
    helper->getUDiskUpgrade()->setUpgradeFileExist(true);
    helper->getUDiskUpgrade()->setCopyFinishFlag(1);
    auto b = queryBlock(0x006E);
    EXPECT_EQ(b[13], CDetect006e::kUsbFileFound);
    EXPECT_EQ(b[14], 1);
}

TEST(UpgradeSelection, RecordsAreReadAtTheirStrideAndOnlyAsFarAsSent) {
    std::vector<uint8_t> block(18, 0);
    auto sel = selection(2, 4, {target(0x1001, 33, 1, 0, 6), target(0x1002, 34, 2, 1, 6)});
    block.insert(block.end(), sel.begin(), sel.end());
    auto t = CDetect00d6::readSelection(block.data(), block.size());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].slot, 0x1002u);
    EXPECT_EQ(t[1].boardType, 34);
    EXPECT_EQ(t[1].programType, 2);
    EXPECT_EQ(t[1].programIdx.getValue(), 1);
    EXPECT_EQ(t[1].boardType2, 34);

    block.assign(18, 0);
    sel = selection(2, 8, {target(0x1001, 33, 1, 0, 8), target(0x1003, 35, 1, 0, 8)});
    block.insert(block.end(), sel.begin(), sel.end());
    t = CDetect00d6::readSelection(block.data(), block.size());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].slot, 0x1003u);

    // 200 records announced, one sent: the rest are not invented from the zeros behind it.
    block.assign(18, 0);
    sel = selection(200, 6, {target(0x1001, 33, 1, 0, 6)});
    block.insert(block.end(), sel.begin(), sel.end());
    std::vector<uint8_t> padded = block;
    padded.resize(4096, 0);
    EXPECT_EQ(CDetect00d6::readSelection(padded.data(), block.size()).size(), 1u);
    EXPECT_TRUE(CDetect00d6::readSelection(padded.data(), 20).empty());
}

TEST_F(UpgradeAnswers, ForecastFromTheSelectedChipsPacks) {
    Card* card = chassis->add(new Card(0x1001));
    tagSFirmwarePack pack;
    pack.boardType = static_cast<ESubBoardID>(33);
    pack.chipType = EFirmwareBlockChipType_Fpga;
    pack.header.dataLen = 1u << 20;
    card->GetChipSimluator(SAllChipIdx(0))->SetChipFirmwarePackStatus(E_UnpackSuccess, &pack);
    helper->setDeviceWorkStatus(EDeviceWorkStatus_Upgrade, 1);
    // Announces three targets, sends one.
    auto a = queryBlock(0x00D6, selection(3, 6, {target(0x1001, 33, 1, 0, 6)}));
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(bytes::getLE16(a.data() + 4), 0x00D6);
    EXPECT_EQ(bytes::getLE16(a.data() + 6), 20);
    // 1 MiB into an FPGA: 10 s + 16 erase blocks + 63 s verification + 4096 writes of 6 ms + 1 s,
    // 103 s on one lane; the estimate counts the steps before the lane is idle.
    EXPECT_EQ(bytes::getLE16(a.data() + 8), 102);
    EXPECT_FALSE(helper->getDevicesWorkStatus(EDeviceWorkStatus_Upgrade));
    EXPECT_FALSE(manager->isUpgrading());
    EXPECT_EQ(card->getChipUpgradeEvents().size(), 1u);
}

TEST_F(UpgradeAnswers, ForecastWhileAnUpgradeRunsLeavesItAlone) {
    Card* card = chassis->add(new Card(0x1001));
    Card* other = chassis->add(new Card(0x1002));
    tagSFirmwarePack pack;
    pack.boardType = static_cast<ESubBoardID>(33);
    pack.chipType = EFirmwareBlockChipType_Fpga;
    pack.header.dataLen = 1u << 20;
    card->GetChipSimluator(SAllChipIdx(0))->SetChipFirmwarePackStatus(E_UnpackSuccess, &pack);
    other->GetChipSimluator(SAllChipIdx(0))->SetChipFirmwarePackStatus(E_UnpackSuccess, &pack);

    // The running upgrade of the first card.
    SRkUpgradeProcessor running;
    running.slot = 0x1001;
    running.boardType = 33;
    running.programType = 1;
    tagSInterface iface{};
    manager->setRunUpgrade(true);
    manager->createFwUpgrade({running}, iface);
    manager->preAddUpgradeEvent();
    helper->setDeviceWorkStatus(EDeviceWorkStatus_Upgrade, 1);
    ASSERT_TRUE(manager->isUpgrading());
    const auto runningList = manager->getUpgradeingList();
    ASSERT_EQ(runningList.size(), 1u);
    const auto cardEvents = card->getChipUpgradeEvents();

    auto a = queryBlock(0x00D6, selection(2, 6, {target(0x1001, 33, 1, 0, 6), target(0x1002, 33, 1, 0, 6)}));
    ASSERT_EQ(a.size(), 20u);
    // Two boards on two lanes of 103 s each.
    EXPECT_EQ(bytes::getLE16(a.data() + 8), 102);
    EXPECT_TRUE(manager->isUpgrading());
    EXPECT_TRUE(manager->getRunUpgrade());
    EXPECT_TRUE(helper->getDevicesWorkStatus(EDeviceWorkStatus_Upgrade));
    EXPECT_EQ(manager->getUpgradeingList(), runningList);
    EXPECT_EQ(card->getChipUpgradeEvents(), cardEvents);
    EXPECT_TRUE(other->getChipUpgradeEvents().empty());
    manager->eventDone(runningList.front());
    EXPECT_FALSE(manager->isUpgrading());
}
