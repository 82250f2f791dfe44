#include <gtest/gtest.h>

#include <mutex>

#include "LogLines.h"
#include "PushFrames.h"
#include "platform/LogCrossPlatform.h"
#include "transport/DeviceChainIOTCPNew.h"

namespace {

// A link with no peer: only its assembly is used.
struct Assembler {
    Assembler() : link(4, 0, 9999) {}
    bool feed(const std::vector<uint8_t>& frame) {
        link.setUploadFrameForTest(frame.data(), static_cast<uint32_t>(frame.size()));
        return link.AnalysisActiveUploadDataProcessorV();
    }
    CDeviceChainIOTCPNew link;
};

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

}  // namespace

TEST(PushAssembly, TwoBatchesWithSplitBlockHeadersMakeOneUpdate) {
    Assembler a;
    const auto b1 = pushtest::block(0x80, 20, 1);
    const auto b2 = pushtest::block(0x81, 40, 2);
    // Packet 0 ends with 3 bytes of the second block's header; packet 1 starts with the other 5.
    pushtest::Batch first;
    first.end = false;
    const auto batch1 = pushtest::frames(first, concat({b1, b2}), {23, 37});
    EXPECT_FALSE(a.feed(batch1[0]));
    EXPECT_FALSE(a.feed(batch1[1])) << "the update goes on in a second batch";
    const auto b3 = pushtest::block(0x80, 12, 3);
    const auto batch2 = pushtest::frames(pushtest::Batch{}, b3, {12});
    EXPECT_TRUE(a.feed(batch2[0]));
    const auto& u = a.link.updateForTest();
    ASSERT_EQ(u.blocks.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(u.blocks[1].data, u.blocks[1].data + u.blocks[1].length), b2);
    EXPECT_EQ(u.dataSourceObject, 5u);
    EXPECT_EQ(u.updateId, 0x10);
    EXPECT_EQ(u.instructionId, 0x0102);
}

TEST(PushAssembly, ForeignOrOutOfOrderPacketsAreDroppedWithTheirLine) {
    LogLines log;
    Assembler a;
    const auto blocks = concat({pushtest::block(0x80, 30, 1), pushtest::block(0x80, 30, 2)});
    const auto batch = pushtest::frames(pushtest::Batch{}, blocks, {30, 30});
    EXPECT_FALSE(a.feed(batch[1]));
    EXPECT_TRUE(log.has("packet index error(updateId=0x0010, packetIndex=0x0001, packetIndexWant=0x0000)."));
    EXPECT_FALSE(a.feed(batch[0]));
    pushtest::Batch other;
    other.updateId = 0x11;
    EXPECT_FALSE(a.feed(pushtest::frames(other, blocks, {30, 30})[1]));
    EXPECT_TRUE(log.has("update id is different(updateId=0x0011, updateIdWant=0x0010)."));
    EXPECT_TRUE(a.feed(batch[1])) << "the batch still completes with its own packet";
}

TEST(PushAssembly, BadBlockLengthsDropTheBatch) {
    LogLines log;
    Assembler a;
    auto zero = pushtest::block(0x80, 16, 1);
    zero[6] = 0;
    zero[7] = 0;
    EXPECT_FALSE(a.feed(pushtest::frames(pushtest::Batch{}, zero, {16})[0]));
    EXPECT_TRUE(log.has("blockHeader.len == 0."));
    auto tiny = pushtest::block(0x80, 16, 1);
    tiny[6] = 5;
    EXPECT_FALSE(a.feed(pushtest::frames(pushtest::Batch{}, tiny, {16})[0]));
    // A batch length that does not add up is dropped, and the next good batch completes.
    auto wrong = pushtest::frames(pushtest::Batch{}, pushtest::block(0x80, 16, 1), {16});
    wrong[0][16] = 99;
    EXPECT_FALSE(a.feed(wrong[0]));
    EXPECT_TRUE(a.feed(pushtest::frames(pushtest::Batch{}, pushtest::block(0x80, 16, 1), {16})[0]));
    EXPECT_EQ(a.link.updateForTest().blocks.size(), 1u);
    // Frames that are no push frames, or too short, are ignored.
    EXPECT_FALSE(a.feed({0xF1, 0, 0, 8, 0, 0, 0, 0}));
    EXPECT_FALSE(a.feed({0xF8, 0, 1, 10, 0}));
}

TEST(PushAssembly, AutoDeleteBufferReset) {
    const uint8_t src[] = {1, 2, 3, 4};
    SAutoDeleteBuffer b(src, 4, 4);
    ASSERT_TRUE(b.reSet(src, 2, 2));
    EXPECT_EQ(b.capacity, 4u);
    EXPECT_EQ(b.length, 2u);
    EXPECT_EQ(b.data[2], 0);
    ASSERT_TRUE(b.reSet(src, 4, 8));
    EXPECT_EQ(b.capacity, 8u);
    EXPECT_FALSE(SAutoDeleteBuffer(0).bValid());
}
