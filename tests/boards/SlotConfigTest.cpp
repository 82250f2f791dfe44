#include <gtest/gtest.h>

#include <memory>

#include "module/slotConfig/CDeviceSlotConfig.h"

namespace {

std::unique_ptr<CDeviceSlotConfig> configOf(EDeviceID id) {
    auto& reg = CDifferenceTypeFactory::getConstructorMap1();
    auto it = reg.find(id);
    if (it == reg.end() || it->second.count("CDeviceSlotConfig") == 0) {
        return nullptr;
    }
    return std::unique_ptr<CDeviceSlotConfig>(
        dynamic_cast<CDeviceSlotConfig*>(it->second.at("CDeviceSlotConfig")(id)));
}

TEST(SlotConfig, VardunaTable) {
    auto c = configOf(EDeviceID_Varduna);
    ASSERT_NE(c, nullptr);
    auto in = c->GetInputSlots();
    ASSERT_EQ(in.size(), 31u);
    EXPECT_EQ(in[21], 0x1015);
    EXPECT_EQ(in[22], 0x1017);
    EXPECT_EQ(in.back(), 0x1027);
    EXPECT_EQ(c->GetOutputSlots().size(), 20u);
    EXPECT_EQ(c->GetIOSlots().size(), 40u);  // slots in both lists counted once
    EXPECT_EQ(c->GetOutputSlotIndex(0x1026), 19);
    EXPECT_EQ(c->GetIOSlotIndex(0x1000), 0);
    EXPECT_EQ(c->GetIOSlotIndex(0x1009), 9);
    EXPECT_EQ(c->getLimitBoardTypes(0x1003).count(static_cast<ESubBoardID>(34)), 1u);
    EXPECT_EQ(c->getClassName(), "CDeviceSlotConfig");
    EXPECT_EQ(c->GetDifferenceType(), EDeviceID_Varduna);
}

TEST(SlotConfig, VardoLimitsOnlySingleBandwidthSlots) {
    auto c = configOf(EDeviceID_Vardo);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOutputSlotIndex(0x1014), 0);
    EXPECT_EQ(c->GetOutputSlotIndex(0x1026), 9);
    EXPECT_TRUE(c->getLimitBoardTypes(0x1003).empty());
    EXPECT_EQ(c->getLimitBoardTypes(0x1008),
              (std::set<ESubBoardID>{static_cast<ESubBoardID>(16), static_cast<ESubBoardID>(39),
                                     static_cast<ESubBoardID>(49), static_cast<ESubBoardID>(50)}));
    auto single = c->getSingle4KInputSlots();
    ASSERT_EQ(single.size(), 22u);
    EXPECT_EQ(single.front(), 0x1008);
}

TEST(SlotConfig, SorrineAndTolvane) {
    auto s = configOf(EDeviceID_Sorrine);
    auto t = configOf(EDeviceID_Tolvane);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s->GetOutputSlotIndex(0x100E), 4);
    EXPECT_TRUE(s->getLimitBoardTypes(0x1006).empty());  // a model without limits
    EXPECT_EQ(t->GetOutputSlotIndex(0x1013), 9);
    EXPECT_EQ(t->GetAllOutputBoardMaxNetportCnt(), 400);
}

TEST(SlotConfig, PositionsWithNoCards) {
    struct Case {
        EDeviceID id;
        size_t entries;
    };
    for (Case c : {Case{EDeviceID_Varduna, 46}, Case{EDeviceID_Sorrine, 19}, Case{EDeviceID_Vardo, 46},
                   Case{EDeviceID_Tolvane, 26}}) {
        auto cfg = configOf(c.id);
        ASSERT_NE(cfg, nullptr);
        auto e = cfg->GetBoardsIncludeInValid();
        EXPECT_EQ(e.size(), c.entries) << static_cast<int>(c.id);
    }
    auto v = configOf(EDeviceID_Varduna)->GetBoardsIncludeInValid();
    EXPECT_EQ(v[0].boardSet, EBoardSET_Output);
    EXPECT_EQ(v[0].slotBoardSet, EBoardSET_InputOrOutput);
    EXPECT_EQ(v[1].slotBoardSet, EBoardSET_Input);
}

}  // namespace
