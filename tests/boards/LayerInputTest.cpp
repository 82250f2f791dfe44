#include <gtest/gtest.h>

#include "ChassisFixture.h"
#include "TestInputCard.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/input/CInputBoardIPx2Simulator.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

namespace {

constexpr auto kType = static_cast<ESubBoardID>(33);

// An input card with two ports; the first one carries video.
class InputCard : public TestInputCard<> {
  public:
    explicit InputCard(uint16_t slot) : TestInputCard(slot, kType) {}
};

// An IP input board with one stitched view.
class IpCard : public TestInputCard<CInputBoardIPx2Simulator> {
  public:
    explicit IpCard(uint16_t slot) : TestInputCard(slot, ESubBoardID_IpInput, 0) {
        getIpcJointListData()->setVibIpcJointInfo({5, 1920, 1080});
    }
};

using LayerInput = ChassisFixture;

}  // namespace

TEST_F(LayerInput, SignalIsBitZeroOfTheVideoSourcesSignalInformation) {
    auto* card = chassis->add(new InputCard(0x1001));
    EXPECT_FALSE(helper->GetVibVideoSourceConnect(0x1001, kType, 0)) << "no signal information yet";
    card->source->SetSignalInfo({0x03, 0x00});
    EXPECT_TRUE(helper->GetVibVideoSourceConnect(0x1001, kType, 0));
    card->source->SetSignalInfo({0x02, 0xFF});
    EXPECT_FALSE(helper->GetVibVideoSourceConnect(0x1001, kType, 0));
    card->source->SetSignalInfo({0x01});

    // A port without video, a missing port, another slot or type, an unavailable card.
    EXPECT_FALSE(helper->GetVibVideoSourceConnect(0x1001, kType, 1));
    EXPECT_FALSE(helper->GetVibVideoSourceConnect(0x1001, kType, 7));
    EXPECT_FALSE(helper->GetVibVideoSourceConnect(0x1002, kType, 0));
    EXPECT_FALSE(helper->GetVibVideoSourceConnect(0x1001, static_cast<ESubBoardID>(34), 0));
    card->SetBoardValid(0);
    EXPECT_FALSE(helper->GetVibVideoSourceConnect(0x1001, kType, 0));
}

namespace {

tagSOGLayerVideo source(uint8_t type, uint16_t slot, ESubBoardID board, uint8_t port, uint8_t clipId = 0,
                        uint16_t joint = 0, uint16_t layout = 0) {
    tagSOGLayerVideo v;
    v.type = type;
    v.slot = slot;
    v.boardType = board;
    v.videoIdx = port;
    v.clipId = clipId;
    v.jointId = joint;
    v.ipcLayoutHeader = tagSOGIPCLayerLayoutHeader(layout);
    return v;
}

// A clip no lookup writes, to see what a failed lookup left alone.
SVibVideoMultiClip untouched() {
    SVibVideoMultiClip c;
    c.clipId = 0x77;
    c.x = c.y = c.width = c.height = 0xEEEE;
    return c;
}

std::vector<uint32_t> rect(const SVibVideoMultiClip& c) {
    return {c.x, c.y, c.width, c.height};
}

}  // namespace

TEST_F(LayerInput, LayerClipsComeFromTheirSourceKind) {
    auto* card = chassis->add(new InputCard(0x1001));
    card->source->getClipObj()->setVideoClip({1, 10, 20, 640, 360});
    chassis->add(new IpCard(0x1002));
    auto group = helper->getOgManger()->createOutputGroup(SScreenGroupId(0));
    group->getLayer()->getIpc()->setOGIPCLayerLayoutInfo(tagSOGIPCLayerLayoutHeader(7), {100, 200, 300, 400});
    constexpr uint8_t kPort = 0;
    constexpr uint8_t kIpBoard = tagSOGLayerVideo::kTypeIpInputBoard;
    constexpr uint8_t kIpcLayer = tagSOGLayerVideo::kTypeIpcLayer;
    const auto unchanged = rect(untouched());

    struct Case {
        const char* what;
        tagSOGLayerVideo video;
        bool found;
        std::vector<uint32_t> rect;
        const char* log;  // a line the lookup writes, or null for none of the lookup's own
    };
    const std::vector<Case> cases = {
        {"crop of an input", source(kPort, 0x1001, kType, 0, 1), true, {10, 20, 640, 360}, nullptr},
        {"unknown crop", source(kPort, 0x1001, kType, 0, 9), false, unchanged,
         "GetLayerVibVideoClipInfoToFpga layerVideo.clipId9 layerVideo.slot4097 layerVideo.boardType33 "
         "layerVideo.videoIdx0 w61166 h61166"},
        {"port without video", source(kPort, 0x1001, kType, 1, 1), false, unchanged,
         "GetLayerVibVideoClipInfoToFpga, 02"},
        {"missing port", source(kPort, 0x1001, kType, 7, 1), false, unchanged,
         "GetLayerVibVideoClipInfoToFpga, 01"},
        {"empty slot", source(kPort, 0x1009, kType, 0, 1), false, unchanged,
         "GetLayerVibVideoClipInfoToFpga, 01"},
        {"stitched view",
         source(kIpBoard, 0x1002, ESubBoardID_IpInput, 0, 0, 5),
         true,
         {0, 0, 1920, 1080},
         nullptr},
        {"view 0 not listed",
         source(kIpBoard, 0x1002, ESubBoardID_IpInput, 0, 0, 0),
         true,
         {0, 0, 3840, 2160},
         nullptr},
        {"unknown view", source(kIpBoard, 0x1002, ESubBoardID_IpInput, 0, 0, 6), false, unchanged, nullptr},
        {"IP source on another board", source(kIpBoard, 0x1001, kType, 0, 0, 0), false, unchanged, nullptr},
        {"IP board missing", source(kIpBoard, 0x1003, ESubBoardID_IpInput, 0, 0, 0), false, unchanged,
         nullptr},
        {"camera layout",
         source(kIpcLayer, 0, ESubBoardID_None, 0, 0, 0, 7),
         true,
         {100, 200, 300, 400},
         nullptr},
        {"unknown camera layout", source(kIpcLayer, 0, ESubBoardID_None, 0, 0, 0, 8), false, unchanged,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SVibVideoMultiClip clip = untouched();
        CapturedLog log;
        EXPECT_EQ(helper->GetLayerVibVideoClipInfoToFpga(SScreenGroupId(0), 0, c.video, clip), c.found);
        EXPECT_EQ(rect(clip), c.rect);
        if (c.log != nullptr) {
            EXPECT_TRUE(log.contains(c.log)) << c.log;
        } else {
            EXPECT_FALSE(log.contains("GetLayerVibVideoClipInfoToFpga"));
        }
    }

    // A port that is not valid gives no clip and no line.
    card->getPortSimulator<CInputPortSimulator*>(0)->setPortValid(false);
    SVibVideoMultiClip clip = untouched();
    CapturedLog log;
    EXPECT_FALSE(helper->GetLayerVibVideoClipInfoToFpga(SScreenGroupId(0), 0,
                                                        source(kPort, 0x1001, kType, 0, 1), clip));
    EXPECT_FALSE(log.contains("GetLayerVibVideoClipInfoToFpga"));

    // An unknown group.
    EXPECT_FALSE(helper->GetLayerVibVideoClipInfoToFpga(SScreenGroupId(4), 0,
                                                        source(kPort, 0x1001, kType, 0, 1), clip));
    EXPECT_TRUE(log.contains("GetLayerVibVideoClipInfoToFpga, 00"));
}

TEST_F(LayerInput, InThreeDTheGroupsClipDecidesWhateverTheSource) {
    auto group = helper->getOgManger()->createOutputGroup(SScreenGroupId(1));
    group->get3D()->setSignalLayer3DClip(2, {0, 0, 0, 960, 1080});
    // An IP-board source with a view id nobody knows: without 3D it has no clip.
    const tagSOGLayerVideo video =
        source(tagSOGLayerVideo::kTypeIpInputBoard, 0x1003, ESubBoardID_IpInput, 0, 0, 9);
    SVibVideoMultiClip clip = untouched();
    EXPECT_FALSE(helper->GetLayerVibVideoClipInfoToFpga(SScreenGroupId(1), 2, video, clip));

    group->get3D()->set3DParamToFpga({1});
    EXPECT_TRUE(helper->GetLayerVibVideoClipInfoToFpga(SScreenGroupId(1), 2, video, clip));
    EXPECT_EQ(rect(clip), (std::vector<uint32_t>{0, 0, 960, 1080}));
    clip = untouched();
    EXPECT_FALSE(helper->GetLayerVibVideoClipInfoToFpga(SScreenGroupId(1), 3, video, clip))
        << "no 3D clip for the layer";
    EXPECT_EQ(rect(clip), rect(untouched()));
}
