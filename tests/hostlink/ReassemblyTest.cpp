#include <gtest/gtest.h>

#include <chrono>

#include "HostFrameBuilder.h"
#include "core/parser/CHtaParser.h"
#include "platform/Clock.h"

namespace {

class Reassembly : public ::testing::Test {
  protected:
    void TearDown() override { CHtaBuilder::releaseInstance(); }

    bool feed(const std::vector<uint8_t>& bytes, bufferevent* from,
              std::shared_ptr<SFrameWrapper>* out = nullptr) {
        auto w = wrapBytes(bytes);
        w->interface.bev = from;
        bool done = CHtaBuilder::getInstance()->setCompleteFrame(w);
        if (out != nullptr) {
            *out = w;
        }
        return done;
    }

    bufferevent* connA = reinterpret_cast<bufferevent*>(0x1000);
    bufferevent* connB = reinterpret_cast<bufferevent*>(0x2000);
};

}  // namespace

TEST_F(Reassembly, PacketsInOrderMakeOneFrameWithPlainHeader) {
    for (bool bitmap : {false, true}) {
        Split s;
        s.bitmap = bitmap;
        auto payload = payloadOf(3000);
        auto packets = makePackets(s, payload, 1200);
        ASSERT_EQ(packets.size(), 3u);
        std::shared_ptr<SFrameWrapper> w;
        EXPECT_FALSE(feed(packets[0], connA));
        EXPECT_FALSE(feed(packets[1], connA));
        ASSERT_TRUE(feed(packets[2], connA, &w));
        size_t header = bitmap ? 48 : 16;
        ASSERT_EQ(w->bufferSize, header + payload.size());
        EXPECT_EQ(bytes::getLE16(w->data.get() + 3), header + payload.size());
        EXPECT_EQ(w->data[9] & 0x80, 0);
        EXPECT_EQ(std::vector<uint8_t>(w->data.get() + header, w->data.get() + w->bufferSize), payload);
        EXPECT_EQ(CHtaBuilder::getInstance()->pendingCollections(), 0u);
    }
}

TEST_F(Reassembly, GapsOtherCommandsAndOtherConnectionsNeverMix) {
    Split a;
    Split b;
    b.command = 0x1001;
    auto pa = makePackets(a, payloadOf(3000), 1200);
    auto pb = makePackets(b, payloadOf(3000), 1200);
    // A gap restarts the collection with the packet itself.
    EXPECT_FALSE(feed(pa[0], connA));
    EXPECT_FALSE(feed(pa[2], connA));
    EXPECT_FALSE(feed(pa[1], connA));
    // Another command from the same connection drops the first.
    EXPECT_FALSE(feed(pa[0], connA));
    EXPECT_FALSE(feed(pb[1], connA));
    EXPECT_FALSE(feed(pa[1], connA));
    EXPECT_FALSE(feed(pa[2], connA));
    // Two connections interleaved are reassembled on their own.
    EXPECT_FALSE(feed(pa[0], connA));
    EXPECT_FALSE(feed(pb[0], connB));
    EXPECT_FALSE(feed(pa[1], connA));
    EXPECT_FALSE(feed(pb[1], connB));
    std::shared_ptr<SFrameWrapper> wa;
    std::shared_ptr<SFrameWrapper> wb;
    EXPECT_TRUE(feed(pb[2], connB, &wb));
    EXPECT_TRUE(feed(pa[2], connA, &wa));
    EXPECT_EQ(bytes::getLE16(wa->data.get()), 0x10a8);
    EXPECT_EQ(bytes::getLE16(wb->data.get()), 0x1001);
}

TEST_F(Reassembly, SizeLimitsAreCheckedExactly) {
    Split s;
    auto exact = makePackets(s, payloadOf(65000 - 16), 1400);
    std::shared_ptr<SFrameWrapper> w;
    for (size_t i = 0; i + 1 < exact.size(); ++i) {
        ASSERT_FALSE(feed(exact[i], connA));
    }
    ASSERT_TRUE(feed(exact.back(), connA, &w));
    EXPECT_EQ(w->bufferSize, 65000u);

    auto over = makePackets(s, payloadOf(65001 - 16), 1400);
    bool done = false;
    for (const auto& p : over) {
        done = feed(p, connA) || done;
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(CHtaBuilder::getInstance()->pendingCollections(), 0u);
}

TEST_F(Reassembly, RunningSizeAndHeadersAreCheckedPerPacket) {
    Split s;
    auto packets = makePackets(s, payloadOf(3000), 1200);
    // A first packet that already exceeds the announced total drops the collection at once.
    auto tooBig = packets[0];
    bytes::putLE32(tooBig.data() + 16 + 4, 100);
    EXPECT_FALSE(feed(tooBig, connA));
    EXPECT_EQ(CHtaBuilder::getInstance()->pendingCollections(), 0u);
    // A split header that announces more than the packet holds is refused.
    auto badSplit = packets[0];
    bytes::putLE16(badSplit.data() + 16, 5000);
    EXPECT_FALSE(feed(badSplit, connA));
    // An index beyond the count is refused.
    auto badIndex = packets[0];
    bytes::putLE16(badIndex.data() + 16 + 10, 3);
    EXPECT_FALSE(feed(badIndex, connA));
    // A flagged packet too short for its split header is refused.
    std::vector<uint8_t> tiny(40, 0);
    tiny[9] = 0x80;
    EXPECT_FALSE(feed(tiny, connA));
    EXPECT_EQ(CHtaBuilder::getInstance()->pendingCollections(), 0u);
    // Sum mismatch: the last packet completes the count but not the size.
    EXPECT_FALSE(feed(packets[0], connA));
    EXPECT_FALSE(feed(packets[1], connA));
    auto shortLast = packets[2];
    shortLast.resize(shortLast.size() - 10);
    EXPECT_FALSE(feed(shortLast, connA));
    EXPECT_EQ(CHtaBuilder::getInstance()->pendingCollections(), 0u);
}

TEST_F(Reassembly, CollectionsOfGoneConnectionsOrSilentSendersAreDropped) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    Split s;
    auto packets = makePackets(s, payloadOf(3000), 1200);
    EXPECT_FALSE(feed(packets[0], connA));
    EXPECT_FALSE(feed(packets[0], connB));
    CHtaBuilder::getInstance()->dropConnection(connA);
    EXPECT_EQ(CHtaBuilder::getInstance()->pendingCollections(), 1u);
    clock.advance(CHtaBuilder::kCollectionTimeout);
    EXPECT_FALSE(feed(packets[1], connB)) << "the expired collection is gone; this packet starts a new one";
    EXPECT_FALSE(feed(packets[2], connB));
    platform::setClock(nullptr);
}

// Packets of one command that announce different split headers or totals would put the payload
// offsets of the earlier packets out of step with the size computed for the whole; such a
// collection is dropped and the next clean one goes through.
TEST_F(Reassembly, PacketsThatDisagreeOnTheirSplitHeaderDropTheCollection) {
    Split s;
    auto clean = makePackets(s, payloadOf(3000), 1200);
    auto otherTotal = clean;
    bytes::putLE32(otherTotal[1].data() + 16 + 4, bytes::getLE32(clean[1].data() + 16 + 4) + 1);
    auto otherCount = clean;
    bytes::putLE16(otherCount[2].data() + 16 + 8, 4);
    for (const auto& bad : {withLongerLastSplitHeader(clean, 400), otherTotal, otherCount}) {
        bool done = false;
        for (const auto& p : bad) {
            done = feed(p, connA) || done;
        }
        EXPECT_FALSE(done);
        EXPECT_LE(CHtaBuilder::getInstance()->pendingCollections(), 1u);
        std::shared_ptr<SFrameWrapper> w;
        EXPECT_FALSE(feed(clean[0], connA));
        EXPECT_FALSE(feed(clean[1], connA));
        ASSERT_TRUE(feed(clean[2], connA, &w));
        EXPECT_EQ(w->bufferSize, 16u + 3000u);
        EXPECT_EQ(CHtaBuilder::getInstance()->pendingCollections(), 0u);
    }
}
