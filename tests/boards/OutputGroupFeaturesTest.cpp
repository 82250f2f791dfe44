#include <gtest/gtest.h>

#include "FakeChassis.h"
#include "TestInputCard.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "support/TempDeviceRoot.h"

namespace {

constexpr auto kInput = static_cast<ESubBoardID>(33);
constexpr auto kOutput = static_cast<ESubBoardID>(146);

// A card with one port (index 0); the board type says what it stands for.
class Card : public TestInputCard<> {
  public:
    Card(uint16_t slot, ESubBoardID type) : TestInputCard(slot, type, 1) {}
};

struct OutputGroupFeatures : ::testing::Test {
    TempDeviceRoot root;
    FakeChassis chassis{root.path() + "/store"};
    std::shared_ptr<COutputGroup> group = chassis.groups.createOutputGroup(SScreenGroupId(3));
};

tagSOGLayerInfo layer(uint8_t idx, uint8_t type, uint16_t slot, ESubBoardID board, uint8_t port) {
    tagSOGLayerInfo l;
    l.layerIdx = idx;
    l.video.type = type;
    l.video.slot = slot;
    l.video.boardType = board;
    l.video.videoIdx = port;
    return l;
}

tagSOGOutputPortArea area(uint16_t slot, uint8_t port, uint32_t w, uint32_t h) {
    tagSOGOutputPortArea a;
    a.board = SBoard(slot, kOutput);
    a.portIdx = port;
    a.rect.width = w;
    a.rect.height = h;
    return a;
}

}  // namespace

TEST_F(OutputGroupFeatures, LayersAreValidWhileTheirSourceIsInTheChassisAndTheTopIsTheHighestValid) {
    auto* card = chassis.add(new Card(0x1001, kInput));
    chassis.add(new Card(0x1002, ESubBoardID_IpInput));
    COutputGroupLayer* layers = group->getLayer();
    layers->setRawLayers({
        layer(0, 0, 0x1001, kInput, 0),  // present port
        layer(1, 0, 0x1001, kInput, 5),  // no such port
        layer(2, 0, 0x1003, kInput, 0),  // empty slot
        layer(3, tagSOGLayerVideo::kTypeIpInputBoard, 0x1002, ESubBoardID_IpInput, 9),
        layer(4, tagSOGLayerVideo::kTypeIpcLayer, 0, ESubBoardID_None, 0),
        layer(5, 0, 0x1001, kInput, 0),
    });
    layers->updateLayerInfoValid();
    layers->ogTopLayerChange();
    std::vector<bool> valid;
    for (const auto& l : layers->getRawLayers()) {
        valid.push_back(l.valid);
    }
    EXPECT_EQ(valid, (std::vector<bool>{true, false, false, true, true, true}));
    EXPECT_EQ(layers->getTopLayerIdx(), std::optional<uint8_t>(5));

    // The card is pulled: its layers turn invalid and the top moves down.
    card->SetBoardValid(0);
    layers->updateHDBTLayerInfoValid();
    layers->ogTopLayerChange();
    EXPECT_FALSE(layers->getRawLayers()[0].valid);
    EXPECT_EQ(layers->getTopLayerIdx(), std::optional<uint8_t>(4));
}

TEST_F(OutputGroupFeatures, OutputBoardsAndTheirLoadComeFromTheAreasOnPresentBoards) {
    chassis.add(new Card(0x2001, kOutput));
    COutputGroupOutPort* ports = group->getOutputPort();
    ports->setOutputPortAreas({area(0x2001, 0, 100, 10), area(0x2002, 0, 50, 50), area(0x2001, 1, 20, 5)});
    EXPECT_EQ(ports->getOutputPortCnt(), 3u);
    EXPECT_EQ(ports->getOutputBoardKeys(),
              (std::vector<SBoard>{SBoard(0x2001, kOutput), SBoard(0x2002, kOutput)}));

    ports->calOutBoardLoadInfo();
    EXPECT_TRUE(ports->getOutBoardLoadInfo().empty()) << "no area is known to be on a present board yet";
    ports->updateAllParams();
    EXPECT_EQ(ports->getOutBoardLoadInfo(), (std::map<SBoard, uint64_t>{{SBoard(0x2001, kOutput), 1100}}));
}

TEST_F(OutputGroupFeatures, EnabledOsdsAreAnsweredOnlyForTheirOwnKind) {
    group->getOsd()->setOsdEnabled(SOsdId(4), true);
    group->getOsd()->setOsdEnabled(SOsdId(2), true);
    group->getOsd()->setOsdEnabled(SOsdId(4), false);
    group->getOsdPic()->setOsdEnabled(SOsdId(7), true);

    EXPECT_EQ(group->getOsd()->getEnabledOsd(0), (std::set<SOsdId>{SOsdId(2)}));
    EXPECT_TRUE(group->getOsd()->getEnabledOsd(1).empty());
    EXPECT_EQ(group->getOsdPic()->getEnabledOsd(1), (std::set<SOsdId>{SOsdId(7)}));
    EXPECT_TRUE(group->getOsdPic()->getEnabledOsd(0).empty());
}

TEST_F(OutputGroupFeatures, ManagerKeepsTheCurrentGroupWhileItExists) {
    COutputGroupManger& groups = chassis.groups;
    EXPECT_EQ(groups.getCurrentOutputGroup(), nullptr);
    groups.setCurrentOutputGroup(SScreenGroupId(3));
    EXPECT_EQ(groups.getCurrentOutputGroup(), group);
    groups.setCurrentOutputGroup(SScreenGroupId(9));
    EXPECT_EQ(groups.getCurrentOutputGroup(), nullptr);

    COgPresetScenesGroup* preset = group->getPreset();
    preset->dealCyclicallyThread();
    EXPECT_FALSE(preset->isCycling());
    preset->setCyclicEnable(true);
    EXPECT_FALSE(preset->isCycling()) << "the stored state is taken up only when asked";
    preset->dealCyclicallyThread();
    EXPECT_TRUE(preset->isCycling());
}
