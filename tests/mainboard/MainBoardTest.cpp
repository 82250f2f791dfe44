#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "boards/ChassisFixture.h"
#include "boards/StatusFrames.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "platform/ByteOrder.h"
#include "platform/CommandRunner.h"
#include "platform/Gpio.h"
#include "support/CapturedLog.h"

namespace {

struct MainBoard : ChassisFixture {
    void SetUp() override {
        ChassisFixture::SetUp();
        CMainBoardSimulator::resetGPIOForTest();
    }
    void TearDown() override {
        CMainBoardSimulator::resetGPIOForTest();
        ChassisFixture::TearDown();
    }
    void pcb(int l155, int l153, int l151) {
        platform::gpio().setLevel(155, l155);
        platform::gpio().setLevel(153, l153);
        platform::gpio().setLevel(151, l151);
        CMainBoardSimulator::resetGPIOForTest();
    }
    CMainBoardSimulator* build() {
        auto* b = chassis->add(
            new CMainBoardSimulator(kMainBoardSlot, ESubBoardID_MainBoard, EBoardSET_MainBoard, 1, nullptr));
        return b;
    }
    void thermal(const std::string& text) { root.writeFile(CMainBoardSimulator::kRkThermalZone, text); }
};

}  // namespace

// The identification lines give the revision once per process; revisions 4 and 5 carry chip 3.
TEST_F(MainBoard, RevisionFromTheIdentificationLinesReadOnce) {
    struct Case {
        int l155, l153, l151;
        uint8_t revision;
        size_t chips;
    };
    for (const Case& c :
         {Case{0, 0, 1, 4, 4}, Case{0, 1, 1, 5, 4}, Case{1, 0, 1, 0, 3}, Case{0, 0, 0, 0, 3}}) {
        pcb(c.l155, c.l153, c.l151);
        EXPECT_EQ(CMainBoardSimulator::getNowPCBVersion(), c.revision);
        CMainBoardSimulator board(kMainBoardSlot, ESubBoardID_MainBoard, EBoardSET_MainBoard, 1, nullptr);
        EXPECT_EQ(board.getChipSimluators().size(), c.chips) << int(c.revision);
    }
    pcb(0, 0, 1);
    EXPECT_EQ(CMainBoardSimulator::getNowPCBVersion(), 4);
    platform::gpio().setLevel(155, 1);  // a line that changes later is not read again
    EXPECT_EQ(CMainBoardSimulator::getNowPCBVersion(), 4);
}

// The SoC temperature is the thermal zone's value divided by 10, with its sign code.
TEST_F(MainBoard, SocTemperatureInHundredthsWithItsSignCode) {
    pcb(1, 0, 1);
    thermal("45123\n");
    EXPECT_EQ(CMainBoardSimulator::GetRkChipTemperature(), 4512);
    auto* main = build();
    auto t = main->GetChipTempInfo(SAllChipIdx(1));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->temperature, 4512);
    EXPECT_EQ(t->flags, 1);
    EXPECT_EQ(main->GetChipTempInfo(SAllChipIdx(2))->temperature, 4512);

    thermal("0\n");
    CMainBoardSimulator cold(kMainBoardSlot, ESubBoardID_MainBoard, EBoardSET_MainBoard, 1, nullptr);
    EXPECT_EQ(cold.GetChipTempInfo(SAllChipIdx(1))->flags, 3);

    CapturedLog log;
    std::filesystem::remove(root(CMainBoardSimulator::kRkThermalZone));
    EXPECT_EQ(CMainBoardSimulator::GetRkChipTemperature(), 0);
    EXPECT_TRUE(log.contains("GetRkChipTemperature open file fail"));
}

// The records written at construction: the program package's version with its git text, the web
// package's and the FPGA's.
TEST_F(MainBoard, ConstructionWritesTheChipVersions) {
    pcb(0, 1, 1);
    auto* main = build();
    EXPECT_EQ(main->getMaxLayerCnt(), 96);
    EXPECT_EQ(main->GetOutputType(), 0);
    EXPECT_EQ(main->getMaxPortCnt(), 0);
    auto program = main->GetChipVersionInfo(SAllChipIdx(1), false);
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->chipType, EBoardChipType_ARM);
    EXPECT_EQ(program->pcbVersion, 5);
    EXPECT_EQ(program->majorVersion, 1);
    EXPECT_EQ(program->minorVersion, 30);
    EXPECT_EQ(program->field10, 1061);
    EXPECT_EQ(program->versionAddress, 5120u);
    EXPECT_EQ(program->reserved[0], 2);
    EXPECT_LE(program->text.size(), 8u);
    auto web = main->GetChipVersionInfo(SAllChipIdx(2), false);
    EXPECT_EQ(web->reserved[0], 1);
    EXPECT_EQ(web->sameTypeChipIdx, 1);
    auto fpga = main->GetChipVersionInfo(SAllChipIdx(0), false);
    EXPECT_EQ(fpga->chipType, EBoardChipType_FPGA);
    EXPECT_EQ(fpga->majorVersion, 0);
    EXPECT_EQ(fpga->pcbVersion, 1);
    EXPECT_TRUE(main->getErrorCode().empty());
}

// Board-status records: the ARM chip's version arrives through the base model; a changed version
// sets the display properties; the video record of chip 0 must be long enough and is bounded by
// the record's own length.
TEST_F(MainBoard, StatusRecordsUpdateVersionsAndRejectShortVideoRecords) {
    pcb(0, 0, 1);
    auto* main = build();
    platform::emulatedCommandRunner().clearRecords();
    statusframes::Record arm;
    arm.slot = kMainBoardSlot;
    arm.boardType = ESubBoardID_MainBoard;
    arm.chipIdx = 3;
    arm.major = 2;
    arm.minor = 4;
    arm.chipStatus = 0x11;
    const auto bytesOf = arm.bytes();
    EXPECT_TRUE(main->updateBoardVersion(F2A::tagSBoardInfo(bytesOf.data(), bytesOf.size())));
    auto v = main->GetChipVersionInfo(SAllChipIdx(3), false);
    EXPECT_EQ(v->majorVersion, 2);
    EXPECT_EQ(v->minorVersion, 4);
    EXPECT_EQ(v->statusFlags, 0x09);
    EXPECT_EQ(v->pcbVersion, 1);
    const auto commands = platform::emulatedCommandRunner().records();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1], (std::vector<std::string>{"setprop", "vendor.display.timeline", "2"}));
    EXPECT_FALSE(main->updateBoardVersion(F2A::tagSBoardInfo(bytesOf.data(), bytesOf.size())));

    statusframes::Record other = arm;
    other.boardType = 33;
    const auto otherBytes = other.bytes();
    EXPECT_FALSE(main->updateBoardVersion(F2A::tagSBoardInfo(otherBytes.data(), otherBytes.size())));

    CapturedLog log;
    statusframes::Record video;
    video.slot = kMainBoardSlot;
    video.boardType = ESubBoardID_MainBoard;
    const auto bare = video.bytes();
    EXPECT_TRUE(main->updateVideoInfo(F2A::tagSBoardInfo(bare.data(), bare.size())).empty());
    EXPECT_TRUE(log.contains("ASSERT_PRINTF"));
    // A record that claims more video data than it carries reads nothing beyond itself.
    video.payload.assign(100, 1);
    video.videoLenOverride = 459;
    const auto lying = video.bytes();
    EXPECT_TRUE(main->updateVideoInfo(F2A::tagSBoardInfo(lying.data(), lying.size())).empty());
    EXPECT_TRUE(main->getPortSimulators<CAbstractPortSimulator*>().empty()) << "the HDMI input is off";
}

// A reset of chip 3 clears its version record and nothing else.
TEST_F(MainBoard, ResetOfTheArmChipOnlyClearsItsVersion) {
    pcb(0, 0, 1);
    auto* main = build();
    platform::emulatedCommandRunner().clearRecords();
    main->resetChip(SAllChipIdx(3));
    auto v = main->GetChipVersionInfo(SAllChipIdx(3), false);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->chipType, EBoardChipType_ARM);
    EXPECT_EQ(v->allChipIdx, 3);
    EXPECT_FALSE(v->hasContent());
    EXPECT_EQ(main->GetChipVersionInfo(SAllChipIdx(1), false)->majorVersion, 1);
    EXPECT_TRUE(platform::emulatedCommandRunner().records().empty());
}

// The web package's version comes from host command 004100 records of kind 6 only.
TEST_F(MainBoard, WebPackageVersionFromTheHost) {
    pcb(1, 0, 1);
    auto* main = build();
    std::vector<uint8_t> info(24, 0);
    info[0] = 2;
    info[7] = 3;
    info[8] = 8;
    EXPECT_FALSE(main->setVersionNotify(info, "abc"));
    info[0] = 6;
    EXPECT_TRUE(main->setVersionNotify(info, "0123456789"));
    auto web = main->GetChipVersionInfo(SAllChipIdx(2), false);
    EXPECT_EQ(web->majorVersion, 3);
    EXPECT_EQ(web->minorVersion, 8);
    EXPECT_EQ(web->text, "01234567");
    EXPECT_FALSE(main->setVersionNotify(info, "0123456789")) << "nothing changed";
    EXPECT_FALSE(main->setVersionNotify(std::vector<uint8_t>(5, 6), "")) << "too short a record";
}
