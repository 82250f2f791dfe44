#include <gtest/gtest.h>

#include "boards/FpgaStandIns.h"

// Output-port areas, board grouping, video output areas and the background geometry.
namespace {

using Bytes = std::vector<uint8_t>;

// Data bytes of a built frame (from the FPGA head on).
Bytes dataOf(const Bytes& frame) {
    return Bytes(frame.begin() + 32, frame.end());
}

struct AreaFrames : FpgaFrameFixture {
    tagSOGOutputPortArea area(const SBoard& board, uint8_t port, uint32_t x, uint32_t y, uint32_t w,
                              uint32_t h) {
        tagSOGOutputPortArea a;
        a.board = board;
        a.portIdx = port;
        a.rect = {x, y, w, h};
        a.valid = true;
        return a;
    }
    std::shared_ptr<COutputGroup> group(uint8_t idx, std::vector<tagSOGOutputPortArea> areas) {
        auto og = chassis->groups.createOutputGroup(SScreenGroupId(idx));
        og->getOutputPort()->setOutputPortAreas(std::move(areas));
        return og;
    }
    struct Entry {
        uint16_t x, w, y, h;
        bool operator==(const Entry& o) const { return x == o.x && w == o.w && y == o.y && h == o.h; }
    };
    static Entry entry(const Bytes& data, size_t port) {
        const uint8_t* e = data.data() + 24 + 10 * port;
        return {bytes::getLE16(e + 2), bytes::getLE16(e + 4), bytes::getLE16(e + 6), bytes::getLE16(e + 8)};
    }
};

}  // namespace

TEST_F(AreaFrames, PortAreasAreRelativeToTheBoardCanvasAndEmptyWhereNoGroupShows) {
    auto* card = chassis->add(new StandInNetCard(0x1010, {0, 0, 0, 0}));
    card->setCanvasSize({100, 50, 400, 300});
    card->ports[0]->SetPortInfo({0, 0, 1, 0, 0});
    card->ports[3]->SetPortInfo({0, 0, 1, 0, 0});
    auto og =
        group(6, {area(card->getBoardKey(), 0, 140, 60, 64, 32), area(card->getBoardKey(), 1, 20, 40, 64, 32),
                  area(card->getBoardKey(), 2, 200, 70, 0, 32)});
    og->getColor()->SetOGBitWidth(2);
    auto frames = bytesOf(CArmToFpgaFrame::setOutputPortArea_ex({card->getBoardKey()}));
    ASSERT_EQ(frames.size(), 1u);
    const Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 64u) << "24 + 10 per port";
    EXPECT_EQ(bytes::getLE16(d.data() + 1), 0x1010);
    EXPECT_EQ(d[4], 1);
    EXPECT_EQ(d[5], 6);
    EXPECT_EQ(bytes::getLE16(d.data() + 14), 48);
    EXPECT_EQ(d[16], 0x21);
    EXPECT_EQ(bytes::getLE16(d.data() + 17), 4);
    EXPECT_EQ(d[19], 2) << "the group's bit width";
    EXPECT_EQ(d[20], 2) << "last port: RJ45 of speed code 1";
    EXPECT_EQ(entry(d, 0), (Entry{40, 64, 10, 32}));
    EXPECT_EQ(entry(d, 1), (Entry{20, 64, 40, 32})) << "left of and above the origin: absolute";
    EXPECT_EQ(entry(d, 2), (Entry{0, 0, 0, 0})) << "zero width";
    EXPECT_EQ(entry(d, 3), (Entry{0, 0, 0, 0})) << "no group";
}

TEST_F(AreaFrames, PortTypeCodes) {
    struct Case {
        uint8_t type, speed, code;
    };
    for (const Case c :
         {Case{129, 0, 1}, Case{130, 1, 2}, Case{130, 0, 0}, Case{130, 2, 0}, Case{160, 0, 3},
          Case{162, 0, 3}, Case{178, 0, 3}, Case{165, 0, 4}, Case{176, 7, 4}, Case{42, 0, 0}}) {
        EXPECT_EQ(CArmToFpgaFrame::tranOutputPortAreaPortType(c.type, c.speed), c.code) << int(c.type);
    }
}

TEST_F(AreaFrames, DeletingAreasNamesTheGroupTheBoardLeftInsideABatch) {
    addBackBoard();
    auto* card = chassis->add(new StandInNetCard(0x1010, {0, 0}));
    auto og = group(3, {area(card->getBoardKey(), 0, 0, 0, 64, 32)});
    og->getColor()->SetOGBitWidth(1);
    og->getOutputPort()->setOutputPortAreas({});
    CArmToFpgaFrame::deleteOutputPortArea_ex({card->getBoardKey()});
    const auto frames = drainFrames();
    ASSERT_EQ(cmdsOf(frames), (Bytes{0x48, 0x21, 0x49}));
    const Bytes d = dataOf(frames[1]);
    EXPECT_EQ(d[4], 1);
    EXPECT_EQ(d[5], 3);
    EXPECT_EQ(d[19], 1);
    EXPECT_TRUE(std::all_of(d.begin() + 24, d.begin() + 44, [](uint8_t b) { return b == 0; }));
}

TEST_F(AreaFrames, GroupingGoesToTheBackBoardThenToTheBoardItself) {
    auto* bound = chassis->add(new StandInNetCard(0x1010, {0}));
    auto* loose = chassis->add(new StandInNetCard(0x1011, {0}));
    group(7, {area(bound->getBoardKey(), 0, 0, 0, 64, 32)});
    const std::vector<SBoard> keys = {bound->getBoardKey(), loose->getBoardKey()};
    EXPECT_TRUE(CArmToFpgaFrame::setSubBoardInfoGrouping_ex(keys).empty()) << "no back board";
    addBackBoard();
    auto frames = bytesOf(CArmToFpgaFrame::setSubBoardInfoGrouping_ex(keys));
    ASSERT_EQ(frames.size(), 4u);
    const Bytes backCopy = dataOf(frames[0]);
    EXPECT_EQ(backCopy.size(), 34u);
    EXPECT_EQ(bytes::getLE16(backCopy.data() + 1), 241);
    EXPECT_EQ(backCopy[6], 241);
    EXPECT_EQ(bytes::getLE16(backCopy.data() + 14), 18);
    EXPECT_EQ(backCopy[16], 0x10);
    EXPECT_EQ(backCopy[17], 0);
    EXPECT_EQ(backCopy[26], 1);
    EXPECT_EQ(bytes::getLE16(backCopy.data() + 27), 0x1010);
    EXPECT_EQ(backCopy[31], 7);
    const Bytes own = dataOf(frames[1]);
    EXPECT_EQ(bytes::getLE16(own.data() + 1), 0x1010);
    EXPECT_EQ(own[6], StandInNetCard::kType);
    EXPECT_EQ(Bytes(own.begin() + 16, own.end()), Bytes(backCopy.begin() + 16, backCopy.end()));
    const Bytes unbound = dataOf(frames[2]);
    EXPECT_EQ(unbound[4], 0);
    EXPECT_EQ(unbound[26], 0);
    EXPECT_EQ(bytes::getLE16(unbound.data() + 27), 0x1011);

    CArmToFpgaFrame::clearSubBoardBindGroup({bound->getBoardKey()});
    const auto cleared = drainFrames();
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0][49], 1) << "sub-command clear";
    EXPECT_EQ(cleared[0][58], 0);
    EXPECT_EQ(cleared[0][36], 0);
}

TEST_F(AreaFrames, VideoAreasGoNegativeLeftOfTheCanvas) {
    auto* video = chassis->add(new StandInVideoCard(0x1020, 2));
    auto* other = chassis->add(new StandInVideoCard(0x1021, 1));
    video->setCanvasSize({1920, 0, 1920, 1080});
    video->ports[1]->setPortSpeed(0);
    group(1, {area(video->getBoardKey(), 0, 1904, 8, 1920, 1080)});
    auto frames =
        bytesOf(CArmToFpgaFrame::setOutputVideoArea_ex({video->getBoardKey(), other->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u);
    const Bytes d = dataOf(frames[0]);
    EXPECT_EQ(d[24 + 2], 0xF0);
    EXPECT_EQ(d[24 + 3], 0xFF) << "-16";
    EXPECT_EQ(entry(d, 0), (Entry{0xFFF0, 1920, 8, 1080}));
    EXPECT_EQ(entry(d, 1), (Entry{0, 0, 0, 0}));
    EXPECT_EQ(d[20], 3) << "HDMI 1.4";
    const Bytes second = dataOf(frames[1]);
    EXPECT_EQ(second[4], 0);
    EXPECT_EQ(second[5], 0);
    EXPECT_EQ(second[19], 0);
}

TEST_F(AreaFrames, BackgroundNamesTheLastGroupWithoutClaimingIt) {
    auto* video = chassis->add(new StandInVideoCard(0x1020, 1));
    auto* spare = chassis->add(new StandInVideoCard(0x1021, 1));
    video->setCanvasSize({64, 32, 1920, 1080});
    auto og = group(5, {area(video->getBoardKey(), 0, 64, 32, 1920, 1080)});
    og->getLayer()->setCanvas({3840, 2160});
    auto frames = bytesOf(CArmToFpgaFrame::setBackground_ex({video->getBoardKey(), spare->getBoardKey()}));
    ASSERT_EQ(frames.size(), 1u) << "a board that never had a group gets none";
    Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 44u);
    EXPECT_EQ(d[16], 0x15);
    EXPECT_EQ(bytes::getLE16(d.data() + 14), 28);
    EXPECT_EQ(d[4], 1);
    EXPECT_EQ(d[5], 5);
    EXPECT_EQ(bytes::getLE16(d.data() + 24), 3840);
    EXPECT_EQ(bytes::getLE16(d.data() + 26), 2160);
    EXPECT_EQ(bytes::getLE16(d.data() + 32), 64);
    EXPECT_EQ(bytes::getLE16(d.data() + 34), 1920);
    EXPECT_EQ(bytes::getLE16(d.data() + 36), 32);
    EXPECT_EQ(bytes::getLE16(d.data() + 38), 1080);

    og->getOutputPort()->setOutputPortAreas({});
    d = dataOf(bytesOf(CArmToFpgaFrame::setBackground_ex({video->getBoardKey()}))[0]);
    EXPECT_EQ(d[4], 0);
    EXPECT_EQ(d[5], 5);
}
