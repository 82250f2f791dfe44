#include <gtest/gtest.h>

#include "boards/FpgaStandIns.h"

// Net-port backup and the receiving-card layout frames.
namespace {

using Bytes = std::vector<uint8_t>;

Bytes dataOf(const Bytes& frame) {
    return Bytes(frame.begin() + 32, frame.end());
}

struct LayoutFrames : FpgaFrameFixture {
    void SetUp() override {
        FpgaFrameFixture::SetUp();
        chassis->setSlotConfig(
            CDifferenceTypeFactory::createDifferenceTypeObj<CDeviceSlotConfig*>("CDeviceSlotConfig"));
    }
    static void backup(CNetportSimulator* port) {
        port->SetPortInfo({0, 0, 0, SFobNetportOrNobInfoData::kFlagBackUp, 0});
    }
};

}  // namespace

TEST_F(LayoutFrames, BackupMaskCarriesEachBoardsOwnPorts) {
    auto* big = chassis->add(new StandInNetCard(0x1010, std::vector<uint8_t>(20, 0)));
    auto* small = chassis->add(new StandInNetCard(0x1011, {0, 0, 0}));
    for (size_t p : {0u, 9u, 19u}) {
        backup(big->ports[p]);
    }
    backup(small->ports[1]);
    auto frames = bytesOf(CArmToFpgaFrame::setNetportBackup_ex({big->getBoardKey(), small->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u);
    const Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 33u);
    EXPECT_EQ(frames[0].size(), 65u);
    EXPECT_EQ(bytes::getLE16(d.data() + 14), 17) << "kept: more than 32 bytes";
    EXPECT_EQ(d[16], 0x36);
    EXPECT_EQ(Bytes(d.begin() + 20, d.begin() + 24), (Bytes{0x3C, 0x1E, 0x10, 0x04}));
    EXPECT_EQ(bytes::getLE16(d.data() + 28), 20);
    EXPECT_EQ(Bytes(d.begin() + 30, d.end()), (Bytes{0x01, 0x02, 0x08}));
    const Bytes s = dataOf(frames[1]);
    EXPECT_EQ(s[30], 0x02);
}

TEST_F(LayoutFrames, LayoutGoesBetweenASwitchOffAndASwitchOnPerChip) {
    auto* card = chassis->add(new StandInNetCard(0x1010, {0, 0, 1, 1}));
    auto og = makeGroup(2, {{card->getBoardKey(), 0}, {card->getBoardKey(), 2}});
    og->getBasePara()->SetEnableLayout(1);
    const Bytes block = {1, 2, 3, 4, 5};
    auto frames = bytesOf(CArmToFpgaFrame::setLayoutConnectionData_ex(
        {card->getBoardKey()}, SGlobalPort(0xFFFF), 7, block.data(), 5, 0));
    ASSERT_EQ(frames.size(), 12u);
    for (size_t i : {0u, 1u}) {
        const Bytes off = dataOf(frames[i]);
        EXPECT_EQ(off[7], i);
        EXPECT_EQ(bytes::getLE16(off.data() + 17), 0xFFFF);
        EXPECT_EQ(off[23], 1);
        EXPECT_EQ(off[24], 0) << "switched off";
        const Bytes on = dataOf(frames[10 + i]);
        EXPECT_EQ(on[24], 1);
    }
    // Two frames per port: its own chip, then chip 0.
    const Bytes third = dataOf(frames[2 + 2 * 2]);
    EXPECT_EQ(third[7], 1);
    EXPECT_EQ(dataOf(frames[2 + 2 * 2 + 1])[7], 0);
    EXPECT_EQ(bytes::getLE16(third.data() + 17), 2);
    EXPECT_EQ(bytes::getLE16(third.data() + 14), 5 + 12);
    EXPECT_EQ(bytes::getLE16(third.data() + 21), 5 + 4);
    EXPECT_EQ(Bytes(third.begin() + 23, third.begin() + 28), (Bytes{2, 2, 0, 0, 7}));
    EXPECT_EQ(Bytes(third.begin() + 28, third.begin() + 33), block);

    og->getBasePara()->SetEnableLayout(0);
    const Bytes on = dataOf(bytesOf(CArmToFpgaFrame::enableLayout_ex({card->getBoardKey()}, 1))[0]);
    EXPECT_EQ(on[24], 0) << "the group's own switch is off";
}

TEST_F(LayoutFrames, StoredLayoutAndOversizedOrUnknownPorts) {
    auto* card = chassis->add(new StandInNetCard(0x1010, {0}));
    makeGroup(2, {{card->getBoardKey(), 0}});
    card->ports[0]->SetGlobalPortIdx(SGlobalPort(0));
    Bytes stored(CNetportSimulator::kComplexLayoutSize, 0);
    stored[2] = 0xAB;
    stored[1281] = 0xCD;
    card->ports[0]->setComplexLayout(stored);
    const Bytes ignored = {9, 9};
    auto frames = bytesOf(
        CArmToFpgaFrame::setLayout_ex({card->getBoardKey()}, SGlobalPort(0xFFFF), 0, ignored.data(), 2, 1));
    ASSERT_EQ(frames.size(), 2u);
    Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 28u + 1280u);
    EXPECT_EQ(d[28], 0xAB);
    EXPECT_EQ(d.back(), 0xCD);

    // One port by its device-wide number.
    frames = bytesOf(CArmToFpgaFrame::setLayout_ex({}, SGlobalPort(0), 0, ignored.data(), 2, 0));
    ASSERT_EQ(frames.size(), 1u);
    d = dataOf(frames[0]);
    EXPECT_EQ(d.size(), 32u) << "28 + 2, padded";
    EXPECT_EQ(Bytes(d.begin() + 28, d.begin() + 30), ignored);
    EXPECT_TRUE(CArmToFpgaFrame::setLayout_ex({}, SGlobalPort(60000), 0, ignored.data(), 2, 0).empty())
        << "beyond the device's net ports";

    const Bytes tooBig(CArmToFpgaFrame::kMaxLayoutBlock + 1, 1);
    EXPECT_TRUE(CArmToFpgaFrame::setLayout_ex({card->getBoardKey()}, SGlobalPort(0xFFFF), 0, tooBig.data(),
                                              static_cast<uint16_t>(tooBig.size()), 0)
                    .empty())
        << "refused, never cut";
    const Bytes largest(CArmToFpgaFrame::kMaxLayoutBlock, 1);
    frames = bytesOf(CArmToFpgaFrame::setLayout_ex({card->getBoardKey()}, SGlobalPort(0xFFFF), 0,
                                                   largest.data(), static_cast<uint16_t>(largest.size()), 0));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 32u + tagSA2FCmdDeal::kMaxData);
}

TEST_F(LayoutFrames, NetportDisablePerChipDiffersOnlyInTheChip) {
    auto* card = chassis->add(new StandInNetCard(0x1010, {0, 1}));
    auto frames = bytesOf(CArmToFpgaFrame::disableNetport_ex(0x1010, StandInNetCard::kType, 1));
    ASSERT_EQ(frames.size(), 2u);
    Bytes a = dataOf(frames[0]);
    Bytes b = dataOf(frames[1]);
    EXPECT_EQ(a[7], 0);
    EXPECT_EQ(b[7], 1);
    b[7] = 0;
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::all_of(a.begin() + 21, a.begin() + 31, [](uint8_t v) { return v == 0xFF; }));
    EXPECT_TRUE(CArmToFpgaFrame::disableNetport_ex(0x1011, StandInNetCard::kType, 1).empty());
    (void)card;
}
