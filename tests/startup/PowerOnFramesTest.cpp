#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "boards/FpgaStandIns.h"
#include "module/dualMachine/CDualMachineHoStandby.h"
#include "platform/Clock.h"

using namespace platform::emu;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;

// Sleepers of the push may outlive a test: the clock lives forever.
platform::ManualClock& pushClock() {
    static auto* clock = new platform::ManualClock();
    return *clock;
}

struct PowerOnFrames : FpgaFrameFixture {
    StandInNetCard* card = nullptr;
    std::shared_ptr<COutputGroup> group;

    void TearDown() override {
        platform::setClock(nullptr);
        FpgaFrameFixture::TearDown();
    }
    // A card of ten ports on two chips (ports 0-4 on chip 0, 5-9 on chip 1), in group 4.
    void layOut() {
        addBackBoard();
        card = chassis->add(new StandInNetCard(0x1010, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
        group = makeGroup(4, {{card->getBoardKey(), 0}, {card->getBoardKey(), 9}});
    }
    // Waits until the thread sleeps on the push clock (or has ended); true when it sleeps.
    static bool sleeping(const std::atomic<bool>& done) {
        for (int i = 0; i < 20000 && !done; ++i) {
            if (pushClock().blockedSleepers() > 0) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    static Bytes dataOf(const Bytes& frame) { return Bytes(frame.begin() + 32, frame.end()); }
};

}  // namespace

TEST_F(PowerOnFrames, InvalidBurstIs256IdenticalFramesOfTheInvalidType) {
    builder().setInvalidFrame();
    auto frames = drainFrames();
    ASSERT_EQ(frames.size(), CArmToFpgaFrame::kInvalidFrameCount);
    // Raw-link header (32 bytes), then the 16-byte head and 1402 data bytes, command 0.
    Bytes head(16, 0);
    head[0] = 1;      // mark
    head[1] = 0xF1;   // slot 241, little-endian
    head[6] = 0xF1;   // board type 241
    head[7] = 1;      // chip 1
    head[14] = 0x7A;  // data length 1402
    head[15] = 0x05;
    for (const auto& f : frames) {
        ASSERT_EQ(f.size(), 1450u);
        EXPECT_EQ(Bytes(f.begin() + 32, f.begin() + 48), head);
        EXPECT_TRUE(std::all_of(f.begin() + 48, f.end(), [](uint8_t b) { return b == 0; }));
    }
}

// Blank the screens and switch the ports off, settle, push every stored parameter, settle.
TEST_F(PowerOnFrames, StartBlanksAndSwitchesOffBeforeThePushWithAPauseBetween) {
    layOut();
    platform::setClock(&pushClock());
    const auto started = pushClock().now();
    std::atomic<bool> done{false};
    std::thread push([&] {
        builder().paramInitStartPowerOn({group});
        done = true;
    });
    ASSERT_TRUE(sleeping(done));
    const auto first = drainFrames();
    // The blanking batch and the port switch-off reach different boards, whose output runs side
    // by side: each keeps its own order, not their order against each other.
    decltype(drainFrames()) before;
    decltype(drainFrames()) switchOff;
    for (const auto& f : first) {
        (cmdsOf({f}) == Bytes{0x38} ? switchOff : before).push_back(f);
    }
    before.insert(before.end(), switchOff.begin(), switchOff.end());
    ASSERT_EQ(cmdsOf(before), (Bytes{0x48, 0x81, 0x49, 0x38, 0x38}));
    EXPECT_EQ(dataOf(before[1])[17], 1) << "blanked";
    EXPECT_EQ(dataOf(before[1])[5], 4);
    for (size_t i : {3u, 4u}) {
        const Bytes off = dataOf(before[i]);
        EXPECT_EQ(off[7], i - 3) << "chip 0 first";
        EXPECT_EQ(bytes::getLE16(off.data() + 14), 16) << "padded to 32 data bytes";
        EXPECT_TRUE(std::all_of(off.begin() + 21, off.begin() + 31, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(off.size(), 32u);
    }
    while (!done) {
        if (sleeping(done)) {
            pushClock().advance(1s);
        }
    }
    push.join();
    EXPECT_GE(pushClock().now() - started, 2s);
    const auto all = drainFrames();
    ASSERT_GT(all.size(), before.size());
    // The power-on push: every available board grouped, the layer batch, the port areas.
    const Bytes pushed =
        cmdsOf(std::vector<Bytes>(all.begin() + static_cast<long>(before.size()), all.end()));
    EXPECT_EQ(pushed.front(), 0x10);
    EXPECT_NE(std::find(pushed.begin(), pushed.end(), 0x21), pushed.end());
    EXPECT_NE(std::find(pushed.begin(), pushed.end(), 0x36), pushed.end()) << "net-port backup of every card";
    EXPECT_EQ(EmulatedFpga::instance().screenOff(0x1010, StandInNetCard::kType), std::optional<uint8_t>(1))
        << "the screens stay blank until the end step";
}

TEST_F(PowerOnFrames, StartWithoutGroupsStillSwitchesThePortsOff) {
    addBackBoard();
    chassis->add(new StandInNetCard(0x1011, {0}));
    platform::setClock(&pushClock());
    std::atomic<bool> done{false};
    std::thread push([&] {
        builder().paramInitStartPowerOn({});
        done = true;
    });
    ASSERT_TRUE(sleeping(done));
    EXPECT_EQ(cmdsOf(drainFrames()), (Bytes{0x38}));
    while (!done) {
        if (sleeping(done)) {
            pushClock().advance(1s);
        }
    }
    push.join();
}

// The end step shows each group's stored screen state; only a hot-standby pair applies each
// port's own disable setting, per chip, each frame with the bits of its own ports.
TEST_F(PowerOnFrames, EndEnablesTheScreensAndInAHotStandbyPairAppliesThePortSettings) {
    layOut();
    card->ports[9]->SetDisable(1);
    card->ports[2]->SetDisable(1);
    builder().paramInitEndPowerOn({group});
    auto frames = drainFrames();
    EXPECT_EQ(cmdsOf(frames), (Bytes{0x48, 0x81, 0x49}));
    EXPECT_EQ(dataOf(frames[1])[17], 0) << "the screen state is not stored across a restart";

    EmulatedFpga::instance().clearRecords();
    helper->getDualMachineHoStandby()->setFuncEnable(1);
    builder().paramInitEndPowerOn({group});
    frames = drainFrames();
    ASSERT_EQ(cmdsOf(frames), (Bytes{0x48, 0x81, 0x49, 0x38, 0x38}));
    const Bytes chip0 = dataOf(frames[3]);
    const Bytes chip1 = dataOf(frames[4]);
    EXPECT_EQ(chip0[7], 0);
    EXPECT_EQ(chip0[21], 0x04);
    EXPECT_EQ(chip0[22], 0x00);
    EXPECT_EQ(chip1[7], 1);
    EXPECT_EQ(chip1[21], 0x00);
    EXPECT_EQ(chip1[22], 0x02) << "port 9 is bit 1 of byte 22";
}

TEST_F(PowerOnFrames, BoardsWithoutAGroupGetAPlainEnableFrameButNoDirectOne) {
    auto* lone = chassis->add(new StandInNetCard(0x1012, {0}));
    const std::vector<SBoard> keys = {lone->getBoardKey()};
    auto enable = bytesOf(CArmToFpgaFrame::enableScreen_ex(keys));
    ASSERT_EQ(enable.size(), 1u);
    EXPECT_EQ(enable[0][36], 0);
    EXPECT_EQ(enable[0][37], 0);
    EXPECT_EQ(enable[0][49], 0);
    EXPECT_TRUE(CArmToFpgaFrame::enableScreenDirectly_ex(keys, true).empty());
}
