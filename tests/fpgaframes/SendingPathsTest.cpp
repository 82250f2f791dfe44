#include <gtest/gtest.h>

#include "boards/FpgaStandIns.h"
#include "core/output/COutputFrames.h"
#include "module/toFpgaFrame/FpgaRecord.h"

using namespace platform::emu;

namespace {

using Bytes = std::vector<uint8_t>;

tagSA2FCmdDeal recordOfLen(size_t len, ESubBoardID type = StandInNetCard::kType, uint8_t chip = 0) {
    tagSA2FCmdDeal r = fpgaRecord::prepare(0x55, len);
    fpgaRecord::target(r, 0x1010, type, chip);
    r.chipIdx = chip;
    for (size_t i = 17; i < len; ++i) {
        r.data[i] = static_cast<uint8_t>(i);
    }
    return r;
}

struct SendingPaths : FpgaFrameFixture {};

}  // namespace

// The link wrapper: header, the record's bytes, zeros up to 32 data bytes; a padded frame says 16.
TEST_F(SendingPaths, LinkWrapperPadsShortFramesAndRefusesOversizedOnes) {
    struct Case {
        size_t len;
        size_t wire;
        uint16_t dataLen;
    };
    for (const Case c : {Case{18, 64, 16}, Case{32, 64, 16}, Case{33, 65, 17}}) {
        const tagSA2FCmdDeal r = recordOfLen(c.len);
        auto frame = CArmToFpgaFrame::sendSFrameWrapper_ex(r, "t");
        ASSERT_NE(frame, nullptr);
        const Bytes b = bytesOf(frame);
        ASSERT_EQ(b.size(), c.wire) << c.len;
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), (Bytes{0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22,
                                                           0x33, 0x44, 0x55, 0x66, 0x0A, 0x00}));
        EXPECT_EQ(bytes::getLE16(b.data() + 46), c.dataLen) << c.len;
        EXPECT_EQ(Bytes(b.begin() + 48, b.begin() + 32 + static_cast<long>(c.len)),
                  Bytes(r.data.begin() + 16, r.data.end()));
        EXPECT_TRUE(std::all_of(b.begin() + 32 + static_cast<long>(c.len), b.end(),
                                [](uint8_t v) { return v == 0; }));
        EXPECT_EQ(frame->channelType, FrameChannelType_ATF_LAN);
        EXPECT_EQ(frame->tag, "t");
    }
    tagSA2FCmdDeal big = recordOfLen(tagSA2FCmdDeal::kMaxData + 1);
    EXPECT_EQ(CArmToFpgaFrame::sendSFrameWrapper_ex(big, "big"), nullptr) << "never cut";
    EXPECT_EQ(CArmToFpgaFrame::sendSFrameWrapperSPI(big, "big"), nullptr);
    EXPECT_NE(CArmToFpgaFrame::sendSFrameWrapper_ex(recordOfLen(tagSA2FCmdDeal::kMaxData), "max"), nullptr);
}

TEST_F(SendingPaths, ChipIndexTravelsOnlyForTheBoardsWithUnsharedBandwidth) {
    EXPECT_EQ(CArmToFpgaFrame::sendSFrameWrapper_ex(recordOfLen(24, ESubBoardID_BackBoard, 2), "b")
                  ->unsharedBandwithChipIdx,
              2);
    tagSA2FCmdDeal other = recordOfLen(24);
    other.chipIdx = 2;
    EXPECT_EQ(CArmToFpgaFrame::sendSFrameWrapper_ex(other, "o")->unsharedBandwithChipIdx, 0);
}

TEST_F(SendingPaths, SpiFramesHoldExactlyTheRecordsBytes) {
    tagSA2FCmdDeal r = recordOfLen(18, ESubBoardID_BackBoard, 2);
    r.previousInterval = CframeIntervalUs(7000);
    auto frame = CArmToFpgaFrame::sendSFrameWrapperSPI(r, "spi");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->channelType, FrameChannelType_ATF_SPI);
    EXPECT_EQ(bytesOf(frame), r.data) << "no link header, no padding";
    EXPECT_EQ(frame->unsharedBandwithChipIdx, 0);
    EXPECT_EQ(frame->previousInterval.getValue(), 0u);
    EXPECT_EQ(frame->interval.getValue(), 1000u);
}

TEST_F(SendingPaths, SerialGroupKeepsItsOrderOnTheLinkAndAnEmptyListSendsNothing) {
    CArmToFpgaFrame::sendNormalComposistSerialFrames({});
    SFrameWrapperList three;
    for (uint8_t i = 0; i < 3; ++i) {
        tagSA2FCmdDeal r = recordOfLen(20);
        r.data[17] = i;
        three.push_back(CArmToFpgaFrame::sendSFrameWrapper_ex(r, "serial"));
    }
    CArmToFpgaFrame::sendNormalComposistSerialFrames(three);
    auto frames = framesAtFpga(3);
    ASSERT_EQ(frames.size(), 3u);
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i][49], i);
    }
}

TEST_F(SendingPaths, FilterMovesOneBoardsFramesOutInOrderAndDelayFramesCarryOnlyAPause) {
    SFrameWrapperList list;
    for (uint16_t slot : {0x1010, 0x1011, 0x1010}) {
        tagSA2FCmdDeal r = recordOfLen(20);
        fpgaRecord::target(r, slot, StandInNetCard::kType, 0);
        list.push_back(CArmToFpgaFrame::sendSFrameWrapper_ex(
            r, std::to_string(slot) + "-" + std::to_string(list.size())));
    }
    auto none = CArmToFpgaFrame::fiterSFrameWrapperList(list, SBoard(0x1012, StandInNetCard::kType));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(list.size(), 3u);
    auto moved = CArmToFpgaFrame::fiterSFrameWrapperList(list, SBoard(0x1010, StandInNetCard::kType));
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved.front()->tag, "4112-0");
    EXPECT_EQ(moved.back()->tag, "4112-2");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->slot, 0x1011);

    auto pause = CArmToFpgaFrame::setDelayFrame_ex_Ms(CframeIntervalMs(5));
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_EQ(pause.front()->isDelayFrame, 1);
    EXPECT_EQ(pause.front()->interval.getValue(), 5000u);
    EXPECT_EQ(pause.front()->bufferSize, 0u);
}

// The host's debug bytes go out unchanged behind the link header; too few bytes go nowhere.
TEST_F(SendingPaths, DebugFrameLeavesUnchangedOrNotAtAll) {
    Bytes debug(40);
    for (size_t i = 0; i < debug.size(); ++i) {
        debug[i] = static_cast<uint8_t>(0xA0 + i);
    }
    debug[16] = 0x77;  // not the board request, so it is queued
    CArmToFpgaFrame::sendFpgaDebugCmd(Bytes(6, 1).data(), 6);
    CArmToFpgaFrame::sendFpgaDebugCmd(debug.data(), static_cast<uint16_t>(debug.size()));
    auto frames = framesAtFpga(1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 72u);
    EXPECT_EQ(Bytes(frames[0].begin() + 32, frames[0].end()), debug);
}

TEST_F(SendingPaths, DebugFrameTakesSlotIntervalAndBoardTypeFromItsHead) {
    std::mutex mutex;
    std::vector<std::shared_ptr<SFrameWrapper>> seen;
    CSingleton<CLibevent>::getInstance().setChannelWriter(FrameChannelType_ATF_LAN, [&](const auto& frame) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(frame);
        EmulatedFpga::instance().rawSend(frame->data.get(), frame->bufferSize);
    });
    Bytes debug(16, 0);
    debug[1] = 0x05;
    debug[3] = 2;
    debug[6] = 143;
    debug[15] = 0x33;
    CArmToFpgaFrame::sendFpgaDebugCmd(debug.data(), static_cast<uint16_t>(debug.size()));
    auto frames = framesAtFpga(1);
    // The fixture's writer again before the locals of this test go.
    CSingleton<CLibevent>::getInstance().setChannelWriter(FrameChannelType_ATF_LAN, [](const auto& frame) {
        EmulatedFpga::instance().rawSend(frame->data.get(), frame->bufferSize);
    });
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 64u);
    Bytes expected = debug;
    expected.resize(32, 0);
    bytes::putLE16(expected.data() + 14, 16);  // the padded frame announces its padding
    EXPECT_EQ(Bytes(frames[0].begin() + 32, frames[0].end()), expected);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->slot, 5);
    EXPECT_EQ(seen[0]->boardType, 143);
    EXPECT_EQ(seen[0]->interval.getValue(), 2000u);
    EXPECT_EQ(seen[0]->tag, "sendFpgaDebugCmd");
}
