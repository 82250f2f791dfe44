#include <gtest/gtest.h>

#include "boards/ChassisFixture.h"

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/startup/CDeviceStartup.h"
#include "module/og/COutputGroupLayer.h"
#include "module/og/presetScenes/COgPresetScenesGroup.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"

namespace {

constexpr auto kInType = static_cast<ESubBoardID>(0x21);

class InBoard : public CInputBoardSimulator {
  public:
    InBoard(uint16_t slot, uint8_t valid)
        : CInputBoardSimulator(slot, kInType, EBoardSET_Input, valid, nullptr) {
        SetBoardKey(slot, kInType, EBoardSET_Input, valid);
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
    // A port at the index on the board, with a video source when the signal state is given.
    CInputPortSimulator* addPort(uint8_t index, std::optional<bool> signal) {
        auto* port = createPortSimulator<CInputPortSimulator>(EVideoPortType_None, SAllChipIdx(0),
                                                              SFpgaChipPort(0x20 + index), this);
        port->setPortIdxToBoard(index);
        if (signal.has_value()) {
            auto source = std::make_shared<CVideoSource>();
            source->SetSignalInfo({static_cast<uint8_t>(*signal ? 0x03 : 0x02)});
            port->setVideoSource(source);
        }
        return port;
    }
};

struct GroupStartup : ChassisFixture {
    static tagSOGLayerInfo layerOn(uint16_t slot, uint8_t port) {
        tagSOGLayerInfo l;
        l.video.slot = slot;
        l.video.boardType = kInType;
        l.video.videoIdx = port;
        return l;
    }
};

}  // namespace

TEST_F(GroupStartup, LayerSignalFollowsTheInputPortBehindTheLayer) {
    auto* board = chassis->add(new InBoard(0x1000, 1));
    board->addPort(0, true);
    board->addPort(1, false);
    board->addPort(2, std::nullopt);
    chassis->add(new InBoard(0x1001, 0))->addPort(0, false);

    using Source = CParamInitWorker::SLayerSource;
    using Port = CParamInitWorker::SPortSignal;
    struct Case {
        Source layer;
        std::optional<Port> expected;
        const char* what;
    };
    // The ports sit on FPGA chip ports 0x20 + their index on the board.
    const Case cases[] = {
        {{0x1000, 0, kInType}, Port{0x20, true}, "signal present"},
        {{0x1000, 1, kInType}, Port{0x21, false}, "signal absent"},
        {{0x1000, 2, kInType}, Port{0x22, false}, "port without a video source"},
        {{0x1000, 7, kInType}, std::nullopt, "port not on the board"},
        {{0x1000, 0, static_cast<ESubBoardID>(0x22)}, std::nullopt, "another board type in the slot"},
        {{0x1001, 0, kInType}, std::nullopt, "board not available"},
        {{0x1005, 0, kInType}, std::nullopt, "empty slot"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deviceStartup::layerSignal(c.layer), c.expected) << c.what;
    }
}

TEST_F(GroupStartup, WatcherSeesEveryLayerOfEveryGroupInManagerOrder) {
    chassis->groups.createOutputGroup(SScreenGroupId(5))->getLayer()->setRawLayers({layerOn(0x1000, 1)});
    chassis->groups.createOutputGroup(SScreenGroupId(2))
        ->getLayer()
        ->setRawLayers({layerOn(0x1000, 0), layerOn(0x1003, 4)});
    chassis->groups.createOutputGroup(SScreenGroupId(3));

    const auto groups = deviceStartup::outputGroupLayers();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].groupIndex, 2);
    ASSERT_EQ(groups[0].layers.size(), 2u);
    EXPECT_EQ(groups[0].layers[1].slot, 0x1003);
    EXPECT_EQ(groups[0].layers[1].port, 4);
    EXPECT_EQ(groups[0].layers[1].boardType, kInType);
    EXPECT_EQ(groups[1].groupIndex, 3);
    EXPECT_TRUE(groups[1].layers.empty());
    EXPECT_EQ(groups[2].groupIndex, 5);
}

TEST_F(GroupStartup, AfterTheStartEveryGroupTakesUpItsStoredCycling) {
    auto cycling = chassis->groups.createOutputGroup(SScreenGroupId(0));
    auto paused = chassis->groups.createOutputGroup(SScreenGroupId(1));
    cycling->getPreset()->setCyclicEnable(true);
    deviceStartup::afterStarted();
    EXPECT_TRUE(cycling->getPreset()->isCycling());
    EXPECT_FALSE(paused->getPreset()->isCycling());
}

TEST_F(GroupStartup, RefreshBeforeThePushMarksTheLayersWhoseInputIsThere) {
    chassis->add(new InBoard(0x1000, 1))->addPort(0, true);
    auto group = chassis->groups.createOutputGroup(SScreenGroupId(0));
    auto present = layerOn(0x1000, 0);
    present.layerIdx = 0;
    auto missing = layerOn(0x1004, 0);
    missing.layerIdx = 1;
    group->getLayer()->setRawLayers({present, missing});

    deviceStartup::refreshOutputGroups();

    const auto layers = group->getLayer()->getRawLayers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_TRUE(layers[0].valid);
    EXPECT_FALSE(layers[1].valid);
    EXPECT_EQ(group->getLayer()->getTopLayerIdx(), std::optional<uint8_t>(0));
}
