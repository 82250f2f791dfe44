#include <gtest/gtest.h>

#include "module/subBoard/base/CBaseBoard.h"

namespace {

TEST(BaseBoard, ChipsAreNumberedPerTypeInAllChipOrder) {
    CBaseBoard board(3, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
    board.InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA},
                              {SAllChipIdx(1), EBoardChipType_ARM},
                              {SAllChipIdx(2), EBoardChipType_FPGA},
                              {SAllChipIdx(3), EBoardChipType_RK}});
    EXPECT_EQ(board.getSameTypeChipIdx(SAllChipIdx(2)).second.getValue(), 1);
    EXPECT_EQ(board.getSameTypeChipIdx(SAllChipIdx(1)).second.getValue(), 0);
    EXPECT_EQ(board.getSameTypeChipIdx(SAllChipIdx(3)).first, EBoardChipType_RK);
    EXPECT_EQ(board.getAllChipIdx(EBoardChipType_FPGA, SSameTypeChipIdx(1)).getValue(), 2);
    EXPECT_EQ(board.GetChipVersionInfo(SAllChipIdx(2), false)->sameTypeChipIdx, 1);
}

TEST(BaseBoard, AddChipRenumbersAndRefusesDuplicates) {
    CBaseBoard board(3, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
    board.InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}, {SAllChipIdx(2), EBoardChipType_FPGA}});
    EXPECT_FALSE(board.AddChipSimulator(SAllChipIdx(2), EBoardChipType_ARM, true));
    EXPECT_EQ(board.getChipSimluators().size(), 2u);
    EXPECT_TRUE(board.AddChipSimulator(SAllChipIdx(1), EBoardChipType_FPGA, false));
    EXPECT_EQ(board.getSameTypeChipIdx(SAllChipIdx(2)).second.getValue(), 2);
    // Added without a version record: not listed until its first report.
    EXPECT_EQ(board.GetChipVersionInfos(false).size(), 2u);
    EXPECT_EQ(board.GetChipSimluator(SAllChipIdx(1))->getChipKey().sameTypeChipIdx.getValue(), 1);
}

tagSEachFpgaVersion versionOf(CBaseBoard& board, uint8_t allChip) {
    auto key = board.getSameTypeChipIdx(SAllChipIdx(allChip));
    tagSEachFpgaVersion v = tagSEachFpgaVersion::empty();
    v.chipType = key.first;
    v.allChipIdx = allChip;
    v.sameTypeChipIdx = key.second.getValue();
    return v;
}

TEST(BaseBoard, VersionContentAndUpgradeCheck) {
    CBaseBoard board(3, static_cast<ESubBoardID>(33), EBoardSET_Input, 0);
    board.InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}, {SAllChipIdx(1), EBoardChipType_FPGA}});
    tagSEachFpgaVersion v = versionOf(board, 0);
    v.text = "no content";
    board.UpdateChipVersionInfo(v);
    EXPECT_FALSE(board.GetChipVersionInfo(SAllChipIdx(0), true).has_value());
    EXPECT_TRUE(board.GetChipVersionInfo(SAllChipIdx(0), false).has_value());
    EXPECT_TRUE(board.GetChipVersionInfos(true).empty());
    board.GetChipSimluator(SAllChipIdx(1))->setUpgradeCheckCrcIng(true);
    EXPECT_EQ(board.GetChipVersionInfos(true).size(), 2u);
}

TEST(BaseBoard, VersionReportsSetChangeFlags) {
    CBaseBoard board(3, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
    board.InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}});
    tagSEachFpgaVersion v = versionOf(board, 0);
    v.majorVersion = 1;
    v.pcbVersion = 1;
    EXPECT_TRUE(board.UpdateChipVersionInfo(v));
    EXPECT_EQ(board.boardInfoChangeFlag,
              (SubBoardChangeFlags{ESubBoardChangeFlag_Version, ESubBoardChangeFlag_VersionRecord, VIDEO_INFO,
                                   ESubBoardChangeFlag_Started}));
    board.boardInfoChangeFlag.clear();
    EXPECT_FALSE(board.UpdateChipVersionInfo(v));
    EXPECT_TRUE(board.boardInfoChangeFlag.empty());
    v.pcbVersion = 2;
    EXPECT_TRUE(board.UpdateChipVersionInfo(v));
    EXPECT_EQ(board.boardInfoChangeFlag, SubBoardChangeFlags{ESubBoardChangeFlag_VersionRecord});
}

TEST(BaseBoard, TemperatureNeedsTheValidBit) {
    CBaseBoard board(3, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
    board.InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}});
    tagSBoardTempChipInfo t;
    t.chipType = EBoardChipType_FPGA;
    t.flags = 2;
    t.temperature = 4000;
    EXPECT_TRUE(board.UpdateChipTempInfo(t));
    EXPECT_FALSE(board.GetChipTempInfo(SAllChipIdx(0)).has_value());
    t.flags = 1;
    EXPECT_TRUE(board.UpdateChipTempInfo(t));
    EXPECT_EQ(board.GetChipTempInfo(EBoardChipType_FPGA, SSameTypeChipIdx(0))->temperature, 4000);
    t.allChipIdx = 7;
    EXPECT_FALSE(board.UpdateChipTempInfo(t));
}

TEST(BaseBoard, ValidFlagAndUpgradeFlagClearing) {
    CBaseBoard board(3, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
    EXPECT_FALSE(board.SetBoardValid(1));
    EXPECT_TRUE(board.SetBoardValid(0));
    board.InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}});
    tagSEachFpgaVersion v = versionOf(board, 0);
    v.statusFlags = 0x0F;
    board.UpdateChipVersionInfo(v);
    board.ClearChipUpgradeFlag(EBoardChipType_FPGA, SSameTypeChipIdx(0));
    EXPECT_EQ(board.GetChipVersionInfo(SAllChipIdx(0), false)->statusFlags, 0);
}

}  // namespace
