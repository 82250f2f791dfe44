#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/common/CDataContainerWithId.h"

namespace {

using Container = CDataContainerWithId<std::string>;

std::vector<uint32_t> order(const Container& c) {
    return c.orderedIds();
}

}  // namespace

TEST(CDataContainerWithId, FreedIdentifiersAreReusedLowestFirst) {
    Container c;
    EXPECT_EQ(c.addData("a"), 0u);
    EXPECT_EQ(c.addData("b"), 1u);
    EXPECT_EQ(c.addData("c"), 2u);
    EXPECT_TRUE(c.removeDataById(1));
    EXPECT_EQ(c.addData("d"), 1u);
    EXPECT_EQ(c.addData("e"), 3u);
    // The order is the order of insertion, not of identifiers.
    EXPECT_EQ(order(c), (std::vector<uint32_t>{0, 2, 1, 3}));

    CErrorCode ec;
    EXPECT_FALSE(c.removeDataById(9, ec));
    EXPECT_EQ(ec.code(), EErrorCode::argument_out_of_domain);
    EXPECT_TRUE(c.removeDataById(0, ec));
    EXPECT_EQ(ec.code(), EErrorCode::success);
    EXPECT_EQ(c.nextId(), 0u);
}

TEST(CDataContainerWithId, CapacityRefusesAddsButNotReplacements) {
    Container c(2);
    CErrorCode ec;
    c.addData("a");
    c.addData("b");
    EXPECT_EQ(c.addData("c", ec), Container::kInvalidId);
    EXPECT_EQ(ec.code(), EErrorCode::resource_quantity_limit_exceeded);
    EXPECT_FALSE(c.addIdData({7, "x"}, ec));
    EXPECT_EQ(ec.code(), EErrorCode::resource_quantity_limit_exceeded);

    // A replacement adds nothing, so the full container takes it.
    EXPECT_TRUE(c.replaceDataById(1, "B", ec));
    EXPECT_EQ(ec.code(), EErrorCode::success);
    EXPECT_EQ(c.getCopiedDataById(1).at(0).data, "B");
    EXPECT_FALSE(c.replaceDataById(5, "?", ec));
    EXPECT_EQ(ec.code(), EErrorCode::argument_out_of_domain);
}

TEST(CDataContainerWithId, MoveRearrangesTheOrder) {
    Container c;
    c.addData("0");
    c.addData("1");
    c.addData("2");
    EXPECT_TRUE(c.moveDataById(2, 0, false));
    EXPECT_EQ(order(c), (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_TRUE(c.moveDataById(0, 1, true));
    EXPECT_EQ(order(c), (std::vector<uint32_t>{2, 1, 0}));

    CErrorCode ec;
    EXPECT_FALSE(c.moveDataById(1, 1, true, ec));
    EXPECT_EQ(ec.code(), EErrorCode::invalid_argument);
    EXPECT_FALSE(c.moveDataById(1, 8, true, ec));
    EXPECT_EQ(ec.code(), EErrorCode::argument_out_of_domain);
    EXPECT_FALSE(c.moveDataById(8, 1, false, ec));
    EXPECT_EQ(ec.code(), EErrorCode::argument_out_of_domain);
    EXPECT_EQ(order(c), (std::vector<uint32_t>{2, 1, 0}));
}

TEST(CDataContainerWithId, ResetMaxCntTrimsByOrderAndLowersNextId) {
    Container c;
    c.addData("0");
    c.addData("1");
    c.addData("2");
    c.moveDataById(2, 0, false);  // order 2, 0, 1
    c.resetMaxCnt(1);
    EXPECT_EQ(order(c), std::vector<uint32_t>{2});
    EXPECT_EQ(c.size(), 1u);
    EXPECT_EQ(c.nextId(), 0u);
    EXPECT_EQ(c.maxCnt(), 1u);
    EXPECT_EQ(c.addData("x"), Container::kInvalidId);
}

TEST(CDataContainerWithId, AddUnderChosenIdentifier) {
    Container c;
    CErrorCode ec;
    EXPECT_TRUE(c.addIdData({5, "five"}, ec));
    EXPECT_EQ(c.nextId(), 0u);
    EXPECT_EQ(c.addData("zero"), 0u);
    EXPECT_EQ(c.nextId(), 1u);
    EXPECT_FALSE(c.addIdData({5, "again"}, ec));
    EXPECT_EQ(ec.code(), EErrorCode::argument_out_of_domain);
    // Filling the next identifier skips over the ones in use.
    EXPECT_TRUE(c.addIdData({1, "one"}));
    c.addData("two");
    c.addData("three");
    c.addData("four");
    EXPECT_EQ(c.addData("six"), 6u);
}

TEST(CDataContainerWithId, ReadOuts) {
    Container c;
    c.addData("a");
    c.addData("bb");
    c.addData("c");
    c.moveDataById(0, 2, true);  // order 1, 2, 0

    auto copies = c.getOrderedCopiedData();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].id, 1u);
    EXPECT_EQ(copies[2].data, "a");
    EXPECT_TRUE(c.getCopiedDataById(7).empty());

    auto raw = c.getOrderedRawData();
    ASSERT_EQ(raw.size(), 3u);
    *raw[0].second = "BB";
    EXPECT_EQ(c.getCopiedDataById(1).at(0).data, "BB");

    auto some = c.getRawDataById({2, 9, 0});
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].first, 2u);
    EXPECT_EQ(some[1].first, 0u);

    // Matches come in identifier order, not list order.
    auto single = c.getRawDataIf([](const std::string& s) { return s.size() == 1; });
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0].first, 0u);
    EXPECT_EQ(single[1].first, 2u);
}
