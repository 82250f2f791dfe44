#include <gtest/gtest.h>

#include "module/subBoard/backBoard/CBackBoardFanSimulator.h"

namespace {

TEST(FanModel, AutomaticLevelFollowsTemperatureWithoutHysteresis) {
    CFpgaFanSimulator fan;
    struct Case {
        float t;
        A2F::EFanFpgaRunSpeed level;
        uint8_t duty;
    };
    for (Case c : {Case{20.0f, A2F::EFanFpgaRunSpeed_L2, 7}, Case{50.0f, A2F::EFanFpgaRunSpeed_L3, 28},
                   Case{67.9f, A2F::EFanFpgaRunSpeed_L4, 37}, Case{90.0f, A2F::EFanFpgaRunSpeed_L9, 100},
                   Case{60.0f, A2F::EFanFpgaRunSpeed_L4, 37}}) {
        fan.UpdateSpeedByTemperature(c.t);
        EXPECT_EQ(fan.GetFanFpgaSpeedLevel(), c.level) << c.t;
        EXPECT_EQ(fan.GetFanFpgaDutyCycle(), c.duty) << c.t;
    }
    EXPECT_FALSE(fan.UpdateSpeedByTemperature(61.0f));  // same level
    // Below every threshold: full speed.
    EXPECT_TRUE(fan.UpdateSpeedByTemperature(-200.0f));
    EXPECT_EQ(fan.GetFanFpgaMode(), 1);
    EXPECT_EQ(fan.GetFanFpgaSpeedLevel(), A2F::EFanFpgaRunSpeed_L9);
}

TEST(FanModel, FixedModesAndOverTemperature) {
    CFpgaFanSimulator::updateChangeReason(EFanWorkModelChangeReason_None);
    CFpgaFanSimulator fan;
    EXPECT_TRUE(fan.SetFanWorkMode(EFanClientWorkMode_Middle));
    EXPECT_EQ(fan.GetFanFpgaSpeedLevel(), A2F::EFanFpgaRunSpeed_L6);
    EXPECT_EQ(fan.GetFanFpgaDutyCycle(), 58);
    EXPECT_FALSE(fan.UpdateSpeedByTemperature(80.0f));  // fixed level kept below 90
    EXPECT_EQ(fan.GetFanWorkMode(), EFanClientWorkMode_Middle);
    EXPECT_TRUE(fan.UpdateSpeedByTemperature(91.0f));
    EXPECT_EQ(fan.GetFanWorkMode(), EFanClientWorkMode_Auto);
    EXPECT_EQ(CFpgaFanSimulator::getFanWorkModelChangeReason(), EFanWorkModelChangeReason_OverTemperature);
    EXPECT_FALSE(fan.SetFanWorkMode(7));
    EXPECT_EQ(fan.GetFanFpgaSpeedLevel(), A2F::EFanFpgaRunSpeed_L9);
    CFpgaFanSimulator::updateChangeReason(EFanWorkModelChangeReason_None);
}

}  // namespace
