#include <gtest/gtest.h>

#include "boards/ChassisFixture.h"

#include <chrono>
#include <algorithm>
#include <thread>

#include "core/loop/CLibevent.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/dualMachine/CDualMachineHoStandby.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/emu/EmulatedFpga.h"
#include "runtime/common/CSingleton.h"

using namespace platform::emu;

namespace {

using Bytes = std::vector<uint8_t>;

class OutBoard : public COutputBoardSimulator {
  public:
    OutBoard(uint16_t slot, uint8_t valid)
        : COutputBoardSimulator(slot, static_cast<ESubBoardID>(0x90), EBoardSET_Output, valid, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(0x90), EBoardSET_Output, valid);
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

class InBoard : public CInputBoardSimulator {
  public:
    explicit InBoard(uint16_t slot)
        : CInputBoardSimulator(slot, static_cast<ESubBoardID>(0x21), EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(0x21), EBoardSET_Input, 1);
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

struct PowerOnFrames : ChassisFixture {
    void SetUp() override {
        ChassisFixture::SetUp();
        EmulatedFpga::instance().clearRecords();
        CSingleton<CLibevent>::getInstance().setChannelWriter(
            FrameChannelType_ATF_LAN, [](const auto& frame) {
                EmulatedFpga::instance().rawSend(frame->data.get(), frame->bufferSize);
            });
    }
    void TearDown() override {
        CSingleton<CLibevent>::getInstance().setChannelWriter(FrameChannelType_ATF_LAN, nullptr);
        ChassisFixture::TearDown();
    }
    static std::vector<Bytes> framesAtFpga(size_t atLeast) {
        std::vector<Bytes> out;
        for (int i = 0; i < 4000; ++i) {
            out.clear();
            for (const auto& r : EmulatedFpga::instance().records()) {
                if (r.direction == FrameDirection::ToFpga) {
                    out.push_back(r.bytes);
                }
            }
            if (out.size() >= atLeast) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }
    static std::vector<CArmToFpgaFrame::SPowerOnSend> powerOnSendsSince(size_t before) {
        auto all = CArmToFpgaFrame::getInstance().getPowerOnSends();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
};

}  // namespace

TEST_F(PowerOnFrames, InvalidBurstIs256IdenticalFramesOfTheInvalidType) {
    CArmToFpgaFrame::getInstance().setInvalidFrame();
    auto frames = framesAtFpga(CArmToFpgaFrame::kInvalidFrameCount);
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
    EXPECT_EQ(frames.front(), frames.back());
}

TEST_F(PowerOnFrames, StartSendsEveryPowerOnKindWithTheLayers) {
    auto groups =
        std::vector<std::shared_ptr<COutputGroup>>{chassis->groups.createOutputGroup(SScreenGroupId(0)),
                                                   chassis->groups.createOutputGroup(SScreenGroupId(2))};
    CArmToFpgaFrame::getPowerOnParamFlag().insert(7);
    const size_t before = CArmToFpgaFrame::getInstance().getSentParams().size();
    CArmToFpgaFrame::getInstance().paramInitStartPowerOn(groups);
    CArmToFpgaFrame::getPowerOnParamFlag().erase(7);

    const auto sent = CArmToFpgaFrame::getInstance().getSentParams();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_TRUE(sent.back().powerOn);
    EXPECT_EQ(sent.back().groups, 2u);
    EXPECT_EQ(sent.back().kinds, (std::set<EFpgaParamKind>{7, CArmToFpgaFrame::kLayerFrames}));
    EXPECT_EQ(CArmToFpgaFrame::getPowerOnParamFlag().count(CArmToFpgaFrame::kLayerFrames), 0u)
        << "the layer kind is added for this push only";
}

TEST_F(PowerOnFrames, ClosingFramesReleaseThePortsOnlyInAHotStandbyPair) {
    chassis->add(new OutBoard(0x1010, 1));
    chassis->add(new OutBoard(0x1011, 0));  // not available
    chassis->add(new InBoard(0x1000));
    chassis->add(new OutBoard(0x1012, 1));
    auto groups = chassis->groups.getVectorOutputGroup();
    using Step = CArmToFpgaFrame::EPowerOnStep;

    size_t before = CArmToFpgaFrame::getInstance().getPowerOnSends().size();
    CArmToFpgaFrame::getInstance().paramInitEndPowerOn(groups);
    auto sends = powerOnSendsSince(before);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].step, Step::EndPowerOn);

    helper->getDualMachineHoStandby()->setFuncEnable(1);
    before = CArmToFpgaFrame::getInstance().getPowerOnSends().size();
    CArmToFpgaFrame::getInstance().paramInitEndPowerOn(groups);
    sends = powerOnSendsSince(before);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].step, Step::EndPowerOn);
    EXPECT_EQ(sends[1].step, Step::DisableOutputPorts);
    const auto type = static_cast<ESubBoardID>(0x90);
    EXPECT_EQ(sends[1].boards, (std::vector<SBoard>{SBoard(0x1010, type), SBoard(0x1012, type)}));
}
