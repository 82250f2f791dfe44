#include <gtest/gtest.h>

#include "FakeChassis.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "support/TempDeviceRoot.h"

namespace {

constexpr auto kType = static_cast<ESubBoardID>(33);

// An input card with two ports; the first one carries video.
class InputCard : public CInputBoardSimulator {
  public:
    explicit InputCard(uint16_t slot) : CInputBoardSimulator(slot, kType, EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, kType, EBoardSET_Input, 1);
        SetBoardValid(1);
        for (uint16_t i = 0; i < 2; ++i) {
            auto* port = createPortSimulator<CInputPortSimulator>(EVideoPortType_None, SAllChipIdx(0),
                                                                  SFpgaChipPort(i), this);
            port->setPortIdxToBoard(static_cast<uint8_t>(i));
        }
        getPortSimulator<CInputPortSimulator*>(0)->setVideoSource(source);
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}

    std::shared_ptr<CVideoSource> source = std::make_shared<CVideoSource>();
};

struct LayerInput : ::testing::Test {
    TempDeviceRoot root;
    std::unique_ptr<CDeviceSimulatorHelper> helper;
    std::unique_ptr<FakeChassis> chassis;

    void SetUp() override {
        CDifferenceTypeFactory::getInstance();
        CDifferenceTypeFactory::updateConfigJson(EDeviceID_Varduna, false);
        helper = std::make_unique<CDeviceSimulatorHelper>(nullptr, root.path() + "/store");
        chassis = std::make_unique<FakeChassis>(root.path() + "/store");
    }
    void TearDown() override {
        chassis.reset();
        helper.reset();
        CDifferenceTypeFactory::resetCacheForTest();
    }
};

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
