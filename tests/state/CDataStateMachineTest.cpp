#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "support/CapturedLog.h"
#include "utils/state/CDataStateMachine.h"
#include "utils/state/CErrorCode.h"

namespace {

// Actions for ids 3, 4, 5 and 8 that journal their id; 5 may mark 4 while it runs.
class StateMachineTest : public ::testing::Test {
  protected:
    std::vector<uint16_t> ran;
    bool markFourFromFive = false;
    std::vector<uint32_t> seenByThree;
    CDataStateMachine sm{std::map<uint16_t, std::function<void()>>{
        {3,
         [this] {
             ran.push_back(3);
             seenByThree = sm.getChangedDataIds(3);
         }},
        {4, [this] { ran.push_back(4); }},
        {5,
         [this] {
             ran.push_back(5);
             if (markFourFromFive) {
                 sm.addDataState(4);
             }
         }},
        {8, [this] { ran.push_back(8); }},
    }};
};

}  // namespace

TEST_F(StateMachineTest, RunsSmallestIdFirstAndEmpties) {
    sm.addDataState(8);
    sm.addDataState(3);
    sm.addDataState(5);
    sm.addDataState(5);
    sm.addDataState(42);  // no action: only unmarked
    EXPECT_FALSE(sm.currDataStateEmpty());
    EXPECT_EQ(sm.getHighestPriorityDataState(), 3);
    sm.start();
    EXPECT_EQ(ran, (std::vector<uint16_t>{3, 5, 8}));
    EXPECT_TRUE(sm.currDataStateEmpty());
}

TEST_F(StateMachineTest, ActionMarkingASmallerIdRunsItNext) {
    markFourFromFive = true;
    sm.addDataState(8);
    sm.addDataState(5);
    sm.start();
    EXPECT_EQ(ran, (std::vector<uint16_t>{5, 4, 8}));
}

TEST_F(StateMachineTest, ElementIdsAreReplacedAndSeenByTheAction) {
    sm.addDataState(3, {1, 2});
    sm.addDataState(3, {7});
    EXPECT_EQ(sm.getChangedDataIds(3), std::vector<uint32_t>{7});
    EXPECT_TRUE(sm.getChangedDataIds(4).empty());
    sm.start();
    EXPECT_EQ(seenByThree, std::vector<uint32_t>{7});
    EXPECT_TRUE(sm.getChangedDataIds(3).empty());

    sm.addDataState(5, {9});
    sm.removeDataState(5);
    EXPECT_TRUE(sm.currDataStateEmpty());
    EXPECT_TRUE(sm.getChangedDataIds(5).empty());
}

TEST_F(StateMachineTest, StopDropsEverythingPending) {
    sm.addDataState(3, {1});
    sm.addDataState(8);
    sm.stop();
    EXPECT_TRUE(sm.currDataStateEmpty());
    sm.start();
    EXPECT_TRUE(ran.empty());
    // The actions stay.
    sm.addDataState(8);
    sm.start();
    EXPECT_EQ(ran, std::vector<uint16_t>{8});
}

TEST(CErrorCode, ResetKeepsValidCodesAndMapsOthersToUnknown) {
    CapturedLog log;
    CErrorCode ec;
    EXPECT_EQ(ec.code(), EErrorCode::success);
    EXPECT_EQ(ec.reset(EErrorCode::timed_out).code(), EErrorCode::timed_out);
    EXPECT_EQ(ec.codeText(), "timed_out");

    struct Case {
        uint16_t value;
        bool valid;
    };
    for (Case c : {Case{7, false}, Case{17, false}, Case{256, false}, Case{60, false}, Case{0, true},
                   Case{16, true}, Case{59, true}, Case{255, true}, Case{65535, true}}) {
        log.clear();
        ec.reset(static_cast<EErrorCode>(c.value));
        if (c.valid) {
            EXPECT_EQ(static_cast<uint16_t>(ec.code()), c.value);
            EXPECT_FALSE(log.contains("try use invalid error code"));
        } else {
            EXPECT_EQ(ec.code(), EErrorCode::unknown) << c.value;
            EXPECT_TRUE(log.contains("try use invalid error code: " + std::to_string(c.value)));
        }
    }
    EXPECT_EQ(CErrorCode::VALID_EC_MAP.size(), 26u);
}

TEST(CErrorCode, ClearEmptiesCodeAndTextsWhileResetKeepsTexts) {
    CErrorCode ec;
    ec.setMessage("layer").setDetail("full");
    ec.reset(EErrorCode::resource_quantity_limit_exceeded);
    EXPECT_EQ(ec.message(), "layer");
    EXPECT_EQ(ec.codeText(), "resource_quantity_limit_exceeded");
    ec.clear();
    EXPECT_EQ(ec.code(), EErrorCode::success);
    EXPECT_TRUE(ec.message().empty());
    EXPECT_TRUE(ec.detail().empty());
}
