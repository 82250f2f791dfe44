// Frames for several boards become one parallel output frame, grouped by board type and slot.
#include <gtest/gtest.h>

#include "TestInputCard.h"
#include "core/output/COutputFrames.h"

namespace {
std::shared_ptr<SFrameWrapper> frameOf(uint8_t marker) {
    auto f = std::make_shared<SFrameWrapper>();
    const uint8_t bytes[] = {marker, 1, 2};
    f->assign(bytes, sizeof(bytes));
    return f;
}
}  // namespace

TEST(ParallelFrame, BoardsFramesAreGroupedByTypeAndSlotInTheirOrder) {
    TestInputCard<> a(0x1000, static_cast<ESubBoardID>(20));
    TestInputCard<> b(0x1001, static_cast<ESubBoardID>(20));
    TestInputCard<> c(0x1002, static_cast<ESubBoardID>(21));
    std::map<CSubBoardSimulator*, std::vector<std::shared_ptr<SFrameWrapper>>> frames;
    frames[&a] = {frameOf(1), frameOf(2)};
    frames[&b] = {frameOf(3)};
    frames[&c] = {};
    auto parallel = CIOBoardSimluator::transParallelFrame(frames);
    ASSERT_NE(parallel, nullptr);
    const SlotFrameMap& map = parallel->slotMap();
    ASSERT_EQ(map.size(), 2u);
    const auto& type20 = map.at({20, 0});
    ASSERT_EQ(type20.size(), 2u);
    ASSERT_EQ(type20.at(0x1000).size(), 2u);
    EXPECT_EQ(type20.at(0x1000).front()->getFrameWrapper()->data[0], 1);
    EXPECT_EQ(type20.at(0x1000).back()->getFrameWrapper()->data[0], 2);
    EXPECT_EQ(type20.at(0x1001).front()->getFrameWrapper()->data[0], 3);
    EXPECT_TRUE(map.at({21, 0}).at(0x1002).empty());

    // Nothing to send still gives a frame the output thread can hold.
    auto none = CIOBoardSimluator::transParallelFrame({});
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->slotMap().empty());
}
