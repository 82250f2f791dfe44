#include <gtest/gtest.h>

#include "boards/FpgaStandIns.h"
#include "module/og/backgroundImage/CA2FBackgroundImgFrame.h"
#include "module/subBoard/previewBoard/CPreviewFrames.h"

using namespace platform::emu;

namespace {

using Bytes = std::vector<uint8_t>;

// Data bytes of a raw-link frame (from the FPGA head on).
Bytes dataOf(const Bytes& frame) {
    return Bytes(frame.begin() + 32, frame.end());
}

struct ParameterPush : FpgaFrameFixture {
    StandInNetCard* card1 = nullptr;
    StandInNetCard* card2 = nullptr;
    std::shared_ptr<COutputGroup> group;

    // One group on two output boards, with a back board.
    void layOut() {
        addBackBoard();
        card1 = chassis->add(new StandInNetCard(0x1010, {0, 0}));
        card2 = chassis->add(new StandInNetCard(0x1011, {0, 0}));
        group = makeGroup(2, {{card1->getBoardKey(), 0}, {card2->getBoardKey(), 1}});
    }
};

}  // namespace

// The screen-enable push for one group: its batch, one enable frame per board, the batch end.
TEST_F(ParameterPush, ScreenEnableOfOneGroupIsFencedByItsBatch) {
    layOut();
    group->getRealTimeParam()->SetOGRealTimeParam({1, 0});
    FpgaParamSet set = {ogEnableScreen};
    FpgaParamSet copy = set;
    SFrameWrapperList built = builder().SetParamToFpga_ex(copy, {group}, false);
    EXPECT_TRUE(copy.empty()) << "a push empties the set it is given";
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built.back()->interval.getValue(), 20000u);
    EXPECT_EQ(built.back()->previousInterval.getValue(), 20000u);
    EXPECT_EQ(built.front()->interval.getValue(), 1000u);

    builder().SetParamToFpga({ogEnableScreen}, {group}, false);
    auto frames = drainFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(cmdsOf(frames), (Bytes{0x48, 0x81, 0x81, 0x49}));
    for (const auto& f : frames) {
        ASSERT_EQ(f.size(), 64u);
        EXPECT_EQ(f[46], 0x10);
        EXPECT_EQ(f[47], 0x00);
    }
    const Bytes start = dataOf(frames[0]);
    EXPECT_EQ(bytes::getLE16(start.data() + 1), 241);
    EXPECT_EQ(start[3], 1);
    EXPECT_EQ(start[4], 1);
    EXPECT_EQ(start[5], 2);
    EXPECT_EQ(start[6], 241);
    EXPECT_EQ(start[18], 0);
    for (size_t i : {1u, 2u}) {
        const Bytes enable = dataOf(frames[i]);
        EXPECT_EQ(bytes::getLE16(enable.data() + 1), i == 1 ? 0x1010 : 0x1011);
        EXPECT_EQ(enable[4], 1);
        EXPECT_EQ(enable[5], 2);
        EXPECT_EQ(enable[6], StandInNetCard::kType);
        EXPECT_EQ(enable[17], 1) << "the group's stored screen state";
    }
    EXPECT_EQ(dataOf(frames[3])[3], 20);
    EXPECT_EQ(dataOf(frames[3])[5], 2);
    EXPECT_EQ(EmulatedFpga::instance().screenOff(0x1010, StandInNetCard::kType), std::optional<uint8_t>(1));
    EXPECT_EQ(EmulatedFpga::instance().openBatch(uint8_t(2)), std::nullopt) << "the batch was closed";
}

TEST_F(ParameterPush, BoardsTheGroupLeftAreAddressedOnceMore) {
    layOut();
    // Port areas move from both cards to the first one alone.
    std::vector<tagSOGOutputPortArea> areas(1);
    areas[0].board = card1->getBoardKey();
    group->getOutputPort()->setOutputPortAreas(areas);
    FpgaParamSet set = {ogEnableScreen};
    // Card 2 left the group: it still gets an enable frame, now without group.
    auto frames = bytesOf(builder().SetParamToFpga_ex(set, {group}, false));
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(bytes::getLE16(frames[2].data() + 33), 0x1011);
    EXPECT_EQ(frames[2][36], 0);
    set = {ogEnableScreen};
    frames = bytesOf(builder().SetParamToFpga_ex(set, {group}, false));
    EXPECT_EQ(frames.size(), 3u) << "the earlier board is addressed only once";
}

TEST_F(ParameterPush, EmptyEntriesAndEmptySetsSendNothing) {
    layOut();
    builder().SetParamToFpga(FpgaParamSet{}, {group}, false);
    builder().SetParamToFpga({ogEnableScreen}, OutputGroupList{nullptr}, false);
    builder().SetParamToFpga({inputEdid}, {group}, false);
    EXPECT_TRUE(drainFrames().empty());
}

TEST_F(ParameterPush, PowerOnAddressesEveryAvailableBoardWhateverTheGroups) {
    layOut();
    card2->ports[1]->SetPortInfo({0, 0, 0, SFobNetportOrNobInfoData::kFlagBackUp, 0});
    FpgaParamSet set = {ogNetPortBackup, ogBackgroundImageParam, ogBackgroundImageData};
    const size_t bgBefore = CA2FBackgroundImgFrame::getSends().size();
    auto frames = bytesOf(builder().SetParamToFpga_ex(set, std::vector<SBoard>{card1->getBoardKey()}, true));
    // The display group's background parameters (no frames yet) and the backup of both cards.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][48], 0x36);
    EXPECT_EQ(bytes::getLE16(frames[1].data() + 33), 0x1011);
    EXPECT_EQ(frames[1][62], 0x02);
    const auto bg = CA2FBackgroundImgFrame::getSends();
    ASSERT_EQ(bg.size(), bgBefore + 1) << "no separate background send at power-on";
    EXPECT_EQ(bg.back(), "backgroundImageParam_ex");
}

TEST_F(ParameterPush, EchoParametersGoOutAtOnceAndAgainWithThePush) {
    const size_t before = previewFrames::sends().size();
    FpgaParamSet set = {echoParam, echoNames};
    builder().SetParamToFpga_ex(set, std::vector<SBoard>{}, false);
    const auto sends = previewFrames::sends();
    ASSERT_EQ(sends.size(), before + 3);
    EXPECT_EQ(std::vector<std::string>(sends.begin() + static_cast<long>(before), sends.end()),
              (std::vector<std::string>{"setEchoParam_ex", "setEchoParam", "sendEchoName"}));
}

TEST_F(ParameterPush, LayerKindsBringTheGroupingAndTheLayerBatch) {
    layOut();
    builder().SetParamToFpga({ogLayerRefresh}, {group}, false);
    auto frames = drainFrames();
    // Grouping of both cards (back board copy first), then the layer batch of the group with the
    // scaler coefficients, the background geometry and the (empty) scaler layers of both cards.
    EXPECT_EQ(cmdsOf(frames),
              (Bytes{0x10, 0x10, 0x10, 0x10, 0x48, 0x19, 0x19, 0x15, 0x15, 0x1A, 0x1A, 0x49}));
    const Bytes grouping = dataOf(frames[0]);
    EXPECT_EQ(bytes::getLE16(grouping.data() + 1), 241);
    EXPECT_EQ(grouping[26], 1);
    EXPECT_EQ(bytes::getLE16(grouping.data() + 27), 0x1010);
    EXPECT_EQ(grouping[31], 2);
    EXPECT_EQ(bytes::getLE16(dataOf(frames[1]).data() + 1), 0x1010);

    // A preset load closes the layer batch with the long pause.
    FpgaParamSet preset = {ogLayerContent, ogLayerBatchLongPause};
    auto built = builder().SetParamToFpga_ex(preset, {group}, false);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back()->data[48], 0x49);
    EXPECT_EQ(built.back()->interval.getValue(), 100000u);
}

TEST_F(ParameterPush, VideoWindowsBringTheOsdBatchWithTheLayers) {
    layOut();
    tagSOsdVideoInfo window;
    window.id = 1;
    window.enable = true;
    group->getOsdVideo()->setOsdVideoInfos({window});
    FpgaParamSet withOrder = {ogLayerOrder};
    EXPECT_EQ(CArmToFpgaFrame::preCalParamSendToFpga(withOrder, group), (FpgaParamSet{ogOsdParam}));
    EXPECT_TRUE(CArmToFpgaFrame::preCalParamSendToFpga({ogLayerRefresh}, group).empty());
    EXPECT_TRUE(CArmToFpgaFrame::preCalParamSendToFpga({ogEnableScreen}, group).empty());
    auto frames = bytesOf(builder().SetParamToFpga_ex(withOrder, {group}, false));
    // The layer batch carries two coefficient and two scaler frames before the OSD batch.
    ASSERT_EQ(frames.size(), 14u);
    auto osd = std::find_if(frames.begin(), frames.end(),
                            [](const Bytes& f) { return f[48] == 0x48 && f[50] == EBatchParamType_Picture; });
    ASSERT_NE(osd, frames.end());
    ASSERT_NE(osd + 1, frames.end());
    EXPECT_EQ((*(osd + 1))[48], 0x49);
    EXPECT_EQ((*(osd + 1))[50], EBatchParamType_Picture);
}

TEST_F(ParameterPush, BatchEndsWaitForARunningFadeUnlessTheyCloseTheFade) {
    layOut();
    group->getFade()->setFadeWork(true);
    const std::vector<SBoard> boards = {card1->getBoardKey()};
    EXPECT_TRUE(CArmToFpgaFrame::setBatchEnd_ex(boards, EBatchParamType_Normal).empty());
    auto fade = CArmToFpgaFrame::setBatchEnd_ex(boards, EBatchParamType_Fade);
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(fade.front()->interval.getValue(), 200000u);
    EXPECT_EQ(fade.front()->data[50], EBatchParamType_Fade);

    // A list without output boards: one start frame without group, no end frame.
    const std::vector<SBoard> back = {SBoard(::kBackBoardSlot, ESubBoardID_BackBoard)};
    auto start = bytesOf(CArmToFpgaFrame::setBatchStart_ex(back, EBatchParamType_Normal));
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0][36], 0);
    EXPECT_EQ(start[0][37], 0);
    EXPECT_TRUE(CArmToFpgaFrame::setBatchEnd_ex(back, EBatchParamType_Normal).empty());
}

TEST_F(ParameterPush, NoBackBoardNoBatchFrames) {
    auto* card = chassis->add(new StandInNetCard(0x1010, {0}));
    auto og = makeGroup(1, {{card->getBoardKey(), 0}});
    FpgaParamSet set = {ogEnableScreen};
    auto frames = bytesOf(builder().SetParamToFpga_ex(set, {og}, false));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][48], 0x81);
}

// The fixed sets of preset load, factory reset and input-board power-on.
TEST(ParameterSets, FixedSetsHoldExactlyTheirKinds) {
    const FpgaParamSet reset = CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory();
    EXPECT_EQ(reset.size(), 55u);
    for (EFpgaParam absent :
         {ogOutputHdr, og3DParam, ogBackgroundImageParam, ogBackgroundImageData, ogCameraCorrect}) {
        EXPECT_EQ(reset.count(absent), 0u) << absent;
    }
    for (EFpgaParam present : {ogOutputPortPos, ogDisableOutputPort, ogEnableScreen, ogParamReserved33,
                               inputEdid, previewEchoMode, ogParamReserved78}) {
        EXPECT_EQ(reset.count(present), 1u) << present;
    }
    const FpgaParamSet input = CArmToFpgaFrame::getInputBoardPowerOnParamFlag();
    EXPECT_EQ(input.size(), 19u);
    EXPECT_EQ(input.count(ipBoardNetwork), 1u);
    EXPECT_EQ(input.count(ipParamReserved70), 1u);
    EXPECT_EQ(input.count(inputEdid), 0u);
    EXPECT_EQ(input.count(ogGamutConversion), 0u);
    EXPECT_EQ(CArmToFpgaFrame::getParamFlagToFpgaWhenLoadPresetScene(),
              (FpgaParamSet{ogFreqMultArea, ogLayerContent, ogBrightnessParam, ogGamutConversion, og3DEnable,
                            inputPictureAdjust, inputBrightness, ipcLayerLayout}));
    const FpgaParamSet powerOn = CArmToFpgaFrame::getPowerOnParamFlag();
    EXPECT_TRUE(std::includes(powerOn.begin(), powerOn.end(), input.begin(), input.end()));
    EXPECT_EQ(powerOn.count(ogEnableScreen), 0u) << "the screens are enabled after the push";
    EXPECT_EQ(powerOn.count(ogOsdParam), 0u);
    EXPECT_EQ(powerOn.size(), 61u);

    FpgaParamSet first = CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory();
    first.clear();
    EXPECT_EQ(CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory().size(), 55u) << "each call a fresh set";
}
