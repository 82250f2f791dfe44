#include <gtest/gtest.h>

#include "module/subBoard/base/CBaseBoard.h"
#include "module/subBoard/chip/CChipSimulator.h"

namespace {

tagSBoardTempChipInfo reading(uint16_t t, uint8_t flags = 1) {
    tagSBoardTempChipInfo r;
    r.chipType = EBoardChipType_FPGA;
    r.allChipIdx = 0;
    r.flags = flags;
    r.temperature = t;
    return r;
}

TEST(ChipModel, FirstReadingStoredUnchangedAndSmallMovesIgnored) {
    CChipSimulator chip(nullptr,
                        tagSBoardAndSlotChip(SAllChipIdx(0), SSameTypeChipIdx(0), EBoardChipType_FPGA), true);
    EXPECT_TRUE(chip.SetChipTempInfo(reading(9000)));
    EXPECT_EQ(chip.GetChipTempInfo()->temperature, 9000);
    EXPECT_FALSE(chip.SetChipTempInfo(reading(9050)));  // exactly 50: ignored
    EXPECT_EQ(chip.GetChipTempInfo()->temperature, 9000);
    EXPECT_TRUE(chip.SetChipTempInfo(reading(9051)));
    EXPECT_EQ(chip.GetChipTempInfo()->temperature, 9051);
    // A flag change always reaches the filter, however small the move.
    EXPECT_TRUE(chip.SetChipTempInfo(reading(9051, 3)));
}

TEST(ChipModel, AnomalyFilterHoldsTheMeanUntilTheFifthAnomaly) {
    CChipSimulator chip(nullptr,
                        tagSBoardAndSlotChip(SAllChipIdx(0), SSameTypeChipIdx(0), EBoardChipType_FPGA), true);
    for (uint16_t t : {3000, 3100, 2900}) {
        ASSERT_TRUE(chip.SetChipTempInfo(reading(t)));
    }
    // Mean 3000: a difference of exactly 1000 is accepted.
    EXPECT_TRUE(chip.SetChipTempInfo(reading(4000)));
    EXPECT_EQ(chip.GetChipTempInfo()->temperature, 4000);

    CChipSimulator c2(nullptr, tagSBoardAndSlotChip(SAllChipIdx(0), SSameTypeChipIdx(0), EBoardChipType_FPGA),
                      true);
    for (uint16_t t : {3000, 3100, 2900}) {
        ASSERT_TRUE(c2.SetChipTempInfo(reading(t)));
    }
    EXPECT_TRUE(c2.SetChipTempInfo(reading(4001)));
    EXPECT_EQ(c2.GetChipTempInfo()->temperature, 3000);

    // Five anomalies in a row: the mean is stored five times, then 5000 is the new baseline.
    CChipSimulator c3(nullptr, tagSBoardAndSlotChip(SAllChipIdx(0), SSameTypeChipIdx(0), EBoardChipType_FPGA),
                      true);
    ASSERT_TRUE(c3.SetChipTempInfo(reading(3000)));
    for (int i = 0; i < 5; ++i) {
        // Alternate the flags so the repeated reading is not ignored as unchanged.
        c3.SetChipTempInfo(reading(5000, static_cast<uint8_t>(1 + 2 * (i % 2))));
        EXPECT_EQ(c3.GetChipTempInfo()->temperature, 3000) << i;
    }
    c3.SetChipTempInfo(reading(5000, 3));
    EXPECT_EQ(c3.GetChipTempInfo()->temperature, 5000);
}

TEST(ChipModel, OneNormalReadingResetsTheAnomalyCount) {
    CChipSimulator chip(nullptr,
                        tagSBoardAndSlotChip(SAllChipIdx(0), SSameTypeChipIdx(0), EBoardChipType_FPGA), true);
    ASSERT_TRUE(chip.SetChipTempInfo(reading(3000)));
    for (int i = 0; i < 4; ++i) {
        chip.SetChipTempInfo(reading(6000, static_cast<uint8_t>(1 + 2 * (i % 2))));
    }
    chip.SetChipTempInfo(reading(3100, 1));
    for (int i = 0; i < 4; ++i) {
        chip.SetChipTempInfo(reading(6000, static_cast<uint8_t>(3 - 2 * (i % 2))));
        EXPECT_LT(chip.GetChipTempInfo()->temperature, 4000) << i;
    }
}

TEST(ChipModel, VersionEqualityIgnoresTheLengthRemainder) {
    CChipSimulator chip(nullptr,
                        tagSBoardAndSlotChip(SAllChipIdx(0), SSameTypeChipIdx(0), EBoardChipType_FPGA), true);
    tagSEachFpgaVersion v = tagSEachFpgaVersion::empty();
    v.majorVersion = 2;
    v.lengthRemainder = 1;
    EXPECT_TRUE(chip.SetChipVersionInfo(v));
    v.lengthRemainder = 9;
    EXPECT_FALSE(chip.SetChipVersionInfo(v));
    v.text = "x";
    EXPECT_TRUE(chip.SetChipVersionInfo(v));
}

TEST(ChipModel, PackResults) {
    CBaseBoard board(3, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
    board.InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}});
    CChipSimulator* chip = board.GetChipSimluator(SAllChipIdx(0));
    ASSERT_NE(chip, nullptr);
    tagSFirmwarePack own, other, bad;
    own.boardType = static_cast<ESubBoardID>(33);
    own.header.dataLen = 0x123456;
    other.boardType = static_cast<ESubBoardID>(40);

    chip->SetChipFirmwarePackStatus(E_ProgramTypeMisMatch, &bad);
    EXPECT_TRUE(chip->GetFirmwareStatus().empty());  // a mismatch never becomes the failure entry
    chip->SetChipFirmwarePackStatus(E_PCBVersionError, &bad);
    ASSERT_EQ(chip->GetFirmwareStatus().size(), 1u);
    EXPECT_EQ(chip->GetFirmwareStatus()[0].first, E_PCBVersionError);

    chip->SetChipFirmwarePackStatus(E_UnpackSuccess, &other);
    chip->SetChipFirmwarePackStatus(E_UnpackSuccess, &own);
    chip->SetChipFirmwarePackStatus(E_UnpackSuccess, &own);
    chip->SetChipFirmwarePackStatus(E_DataLengthMisMatch, &bad);  // after a success: dropped
    auto st = chip->GetFirmwareStatus();
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].second, &own);  // own board type first
    EXPECT_EQ(st[1].second, &other);
    EXPECT_EQ(own.upgradeLength, 0x120000u);  // FPGA: low 16 bits cleared
}

}  // namespace
