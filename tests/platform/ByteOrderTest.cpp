#include <gtest/gtest.h>

#include "platform/ByteOrder.h"

TEST(ByteOrder, RoundTripsBothOrders) {
    std::vector<uint8_t> buf;
    bytes::Writer(buf).u8(0xAB).le16(0x1234).be16(0x1234).le32(0xA1B2C3D4).be32(0xA1B2C3D4);
    const std::vector<uint8_t> expected = {0xAB, 0x34, 0x12, 0x12, 0x34, 0xD4, 0xC3,
                                           0xB2, 0xA1, 0xA1, 0xB2, 0xC3, 0xD4};
    EXPECT_EQ(buf, expected);
    bytes::Reader r(buf);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.le16(), 0x1234);
    EXPECT_EQ(r.be16(), 0x1234);
    EXPECT_EQ(r.le32(), 0xA1B2C3D4u);
    EXPECT_EQ(r.be32(), 0xA1B2C3D4u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteOrder, ReadingPastTheEndFailsWithoutTouchingMemory) {
    const uint8_t data[3] = {1, 2, 3};
    bytes::Reader r(data, sizeof(data));
    EXPECT_EQ(r.le16(), 0x0201);
    EXPECT_EQ(r.le32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0u);  // once failed, stays failed
    EXPECT_TRUE(r.bytes(5).empty());
}
