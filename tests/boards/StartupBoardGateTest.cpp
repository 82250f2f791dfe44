#include <gtest/gtest.h>

#include "module/base/simulator/CStartupBoardGate.h"

namespace {

struct Fixture {
    CDeviceBootManger boot;
    int forwarded = 0;
    int vsync = 0;
    int queued = 0;
    bool ifaceUp = false;
    std::pair<bool, bool> back{false, false};
    std::pair<size_t, size_t> io{0, 0};
    bool startup = true;
    CStartupBoardGate gate;

    Fixture()
        : gate(boot, CStartupBoardGate::SHooks{[this](const CStartupBoardGate::Sweep&) { ++forwarded; },
                                               [this] { ++vsync; }, [this] { return ifaceUp; },
                                               [this] { return back; }, [this] { return io; },
                                               [this] { return startup; }, [this] { ++queued; }}) {
        boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_LOAD_PARAM, startupStatus::kDone);
    }
    CStartupBoardGate::Sweep sweep(size_t n) { return CStartupBoardGate::Sweep(n); }
    // Drives steps 2 and 3 to done.
    void linkAndFirstSweep() {
        ifaceUp = true;
        gate.DetectFpgaBoardInfo();  // step 2 running
        gate.DetectFpgaBoardInfo();  // step 2 done
        gate.DetectFpgaBoardInfo();  // step 3 running
        gate.Frame0AUpdateData(sweep(10));
        gate.DetectFpgaBoardInfo();  // step 3 done
    }
};

TEST(StartupBoardGate, FirstFourSweepsAreDroppedAndShortSweepsDoNotCount) {
    Fixture f;
    for (int i = 0; i < 4; ++i) {
        f.gate.Frame0AUpdateData(f.sweep(10));
    }
    EXPECT_EQ(f.forwarded, 0);
    EXPECT_EQ(f.gate.getFullSweepCount(), 4);
    f.gate.Frame0AUpdateData(f.sweep(9));
    EXPECT_EQ(f.forwarded, 1);
    EXPECT_EQ(f.gate.getFullSweepCount(), 4);
}

TEST(StartupBoardGate, StepsTwoAndThreeFollowTheTicks) {
    Fixture f;
    f.gate.DetectFpgaBoardInfo();
    EXPECT_EQ(f.boot.getDeviceStartupStep(), DEVICE_STARTUP_STEP_FPGA_LINK);
    for (int i = 0; i < CStartupBoardGate::kInterfaceTicks; ++i) {
        f.gate.DetectFpgaBoardInfo();
        EXPECT_EQ(f.boot.getDeviceStartupStepStatus(), startupStatus::kRunning) << i;
    }
    f.gate.DetectFpgaBoardInfo();  // the 121st tick spent waiting fails the step
    EXPECT_EQ(f.boot.getDeviceStartupStepStatus(), startupStatus::kStepFailed);
    f.gate.DetectFpgaBoardInfo();
    EXPECT_EQ(f.boot.getDeviceStartupStep(), DEVICE_STARTUP_STEP_FPGA_LINK);

    Fixture g;
    g.linkAndFirstSweep();
    EXPECT_EQ(g.boot.getDeviceStartupStep(), DEVICE_STARTUP_STEP_BOARD_STATUS);
    EXPECT_EQ(g.boot.getDeviceStartupStepStatus(), startupStatus::kDone);
}

TEST(StartupBoardGate, ReadyBoardsQueueTheInitialisationInOneSweepAndSweepsWaitForIt) {
    Fixture f;
    f.linkAndFirstSweep();
    for (int i = 0; i < 3; ++i) {
        f.gate.Frame0AUpdateData(f.sweep(10));
    }
    f.back = {true, true};
    f.io = {3, 3};
    f.gate.Frame0AUpdateData(f.sweep(10));
    EXPECT_EQ(f.boot.getDeviceStartupStep(), DEVICE_STARTUP_STEP_SLOT_CARDS);
    EXPECT_EQ(f.boot.getDeviceStartupStepStatus(), startupStatus::kDone);
    EXPECT_EQ(f.queued, 1);
    EXPECT_TRUE(f.gate.isParamInited());
    const int before = f.forwarded;
    f.gate.Frame0AUpdateData(f.sweep(10));
    EXPECT_EQ(f.forwarded, before);  // initialisation running: dropped
    f.gate.initDone() = true;
    f.gate.Frame0AUpdateData(f.sweep(10));
    EXPECT_EQ(f.forwarded, before + 1);
    EXPECT_EQ(f.vsync, 1);
    EXPECT_EQ(f.queued, 1);
}

TEST(StartupBoardGate, MissingBackBoardFailsStepFourOnThe61stSweep) {
    Fixture f;
    f.linkAndFirstSweep();
    for (int i = 0; i < 3; ++i) {
        f.gate.Frame0AUpdateData(f.sweep(10));
    }
    f.io = {2, 2};
    for (int i = 0; i < 60; ++i) {
        f.gate.Frame0AUpdateData(f.sweep(10));
        ASSERT_EQ(f.queued, 0) << i;
    }
    f.gate.Frame0AUpdateData(f.sweep(10));
    EXPECT_EQ(f.queued, 1);
    EXPECT_EQ(f.boot.getDeviceStartupStep(), DEVICE_STARTUP_STEP_SLOT_CARDS);
}

TEST(StartupBoardGate, SlotCardThatNeverBecomesReadyFailsStepFive) {
    Fixture f;
    f.linkAndFirstSweep();
    for (int i = 0; i < 3; ++i) {
        f.gate.Frame0AUpdateData(f.sweep(10));
    }
    f.back = {true, true};
    f.io = {1, 2};
    int sweeps = 0;
    while (f.queued == 0 && sweeps < 100) {
        f.gate.Frame0AUpdateData(f.sweep(10));
        ++sweeps;
    }
    EXPECT_EQ(sweeps, 61);
    EXPECT_EQ(f.boot.getDeviceStartupStepStatus(), startupStatus::kStepFailed);
}

TEST(StartupBoardGate, WithoutTheStartUpWorkStatusStepsFourAndFiveAreNotEntered) {
    Fixture f;
    f.linkAndFirstSweep();
    f.startup = false;
    f.back = {true, true};
    for (int i = 0; i < 10; ++i) {
        f.gate.Frame0AUpdateData(f.sweep(10));
    }
    EXPECT_EQ(f.boot.getDeviceStartupStep(), DEVICE_STARTUP_STEP_BOARD_STATUS);
    EXPECT_EQ(f.queued, 0);
}

}  // namespace
