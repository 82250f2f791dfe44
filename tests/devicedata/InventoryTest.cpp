#include <gtest/gtest.h>

#include "module/base/detectAnswer/CCoreAnswerSource.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "platform/ByteOrder.h"
#include "support/TempDeviceRoot.h"

namespace {

constexpr ESubBoardID kInput = static_cast<ESubBoardID>(211);
constexpr ESubBoardID kOutput = static_cast<ESubBoardID>(212);
constexpr ESubBoardID kAudioOutput = static_cast<ESubBoardID>(213);

template <bool Audio>
class TestOutput : public COutputBoardSimulator {
  public:
    TestOutput(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid, CDeviceSimulator* owner)
        : COutputBoardSimulator(slot, type, family, valid, owner) {
        m_videoOutputAudioSupport = Audio ? 1 : 0;
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

class TestInput : public CInputBoardSimulator {
  public:
    using CInputBoardSimulator::CInputBoardSimulator;
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

const CSubBoardFactory::Register<TestInput> regInput(kInput, EBoardSET_Input);
const CSubBoardFactory::Register<TestOutput<false>> regOutput(kOutput, EBoardSET_Output);
const CSubBoardFactory::Register<TestOutput<true>> regAudio(kAudioOutput, EBoardSET_Output);

class InventoryTest : public ::testing::Test {
  protected:
    InventoryTest() {
        CDeviceSimulator::SOptions options;
        options.startServices = false;
        device = std::make_unique<CDeviceSimulator>(options);
        helper = device->getDeviceSimulatorHelper();
    }
    TempDeviceRoot root;
    std::unique_ptr<CDeviceSimulator> device;
    CDeviceSimulatorHelper* helper = nullptr;
};

TEST_F(InventoryTest, BoardTypeSetsComeFromAvailableBoardsOnly) {
    device->createSubBoardSimulator(0x1000, kInput, EBoardSET_None, 1);
    device->createSubBoardSimulator(0x1001, kInput, EBoardSET_None, 1);
    CSubBoardSimulator* out = device->createSubBoardSimulator(0x1008, kOutput, EBoardSET_None, 1);
    EXPECT_EQ(helper->getInputBoardTypes(), std::set<ESubBoardID>{kInput});
    EXPECT_EQ(helper->getOutputBoardTypes(), std::set<ESubBoardID>{kOutput});
    EXPECT_TRUE(helper->getAudioOutputBoardTypes().empty());
    device->createSubBoardSimulator(0x1009, kAudioOutput, EBoardSET_None, 1);
    EXPECT_EQ(helper->getAudioOutputBoardTypes(), std::set<ESubBoardID>{kAudioOutput});
    out->SetBoardValid(0);
    EXPECT_EQ(helper->getOutputBoardTypes(), std::set<ESubBoardID>{kAudioOutput});
}

TEST_F(InventoryTest, PortCountsWithoutBackBoardOrPortBoards) {
    helper->setOutputPortAreaCount([] { return 7u; });
    const SOutputPortCntInfo info = helper->getOutputPortCntInfo();
    const std::array<uint32_t, 8> values{info.capacity,   info.inUse,    info.computed,        info.minimum,
                                         info.fiberPorts, info.perBoard, info.perNetportBoard, info.total};
    EXPECT_EQ(values, (std::array<uint32_t, 8>{0, 7, 0, 0, 0, 4, 0, 0}));
    const auto bytes = info.bytes();
    EXPECT_EQ(bytes::getLE32(bytes.data() + 4), 7u);
    EXPECT_EQ(bytes::getLE32(bytes.data() + 20), 4u);
    EXPECT_EQ(helper->getBoardCntAndSlot(), (std::array<uint8_t, 18>{}));
}

TEST_F(InventoryTest, PortsInUseFollowTheCurrentGroupsAreas) {
    COutputGroupManger* groups = helper->getOgManger();
    EXPECT_EQ(helper->getOutputPortCntInfo().inUse, 0u) << "no current group";
    auto group = groups->createOutputGroup(SScreenGroupId(2));
    group->getOutputPort()->setOutputPortAreas(std::vector<tagSOGOutputPortArea>(3));
    groups->createOutputGroup(SScreenGroupId(4))
        ->getOutputPort()
        ->setOutputPortAreas(std::vector<tagSOGOutputPortArea>(5));
    groups->setCurrentOutputGroup(SScreenGroupId(2));
    EXPECT_EQ(helper->getOutputPortCntInfo().inUse, 3u);
    groups->setCurrentOutputGroup(SScreenGroupId(4));
    EXPECT_EQ(helper->getOutputPortCntInfo().inUse, 5u);
}

TEST_F(InventoryTest, SlotLayoutModelsAndFibreTypes) {
    ASSERT_NE(device->getSlotConfig(), nullptr);
    EXPECT_GT(helper->GetInputSlotCnt(), 0u);
    EXPECT_EQ(helper->GetInputSlotCnt(), device->getSlotConfig()->GetInputSlots().size());
    EXPECT_EQ(helper->GetOutputSlots(), device->getSlotConfig()->GetOutputSlots());
    EXPECT_TRUE(CDeviceSimulatorHelper::isSupportDevice(EDeviceID_Varduna));
    EXPECT_TRUE(CDeviceSimulatorHelper::isSupportDevice(CDeviceSimulatorHelper::getDeviceType()));
    EXPECT_FALSE(CDeviceSimulatorHelper::isSupportDevice(static_cast<EDeviceID>(7)));
    for (uint8_t t : {146, 150, 151, 152, 153}) {
        EXPECT_TRUE(helper->isFiberBoard(t)) << int(t);
    }
    for (uint8_t t : {147, 148, 149}) {
        EXPECT_FALSE(helper->isFiberBoard(t)) << int(t);
    }
}

TEST_F(InventoryTest, CoreAnswersReadTheDeviceData) {
    auto source = coreAnswerSource();
    helper->getBasicData()->SetDeviceName("Stage left");
    EXPECT_EQ(source->getDeviceName(), "Stage left");
    EXPECT_EQ(source->getDeviceType(), static_cast<uint8_t>(CDeviceSimulatorHelper::getDeviceType()));
    EXPECT_EQ(source->getDevicesWorkStatusBits(), 2u);
    const auto net = source->getDeviceNetWork();
    EXPECT_EQ(std::vector<uint8_t>(net.begin() + 1, net.begin() + 5),
              (std::vector<uint8_t>{192, 168, 1, 10}));
    EXPECT_EQ(bytes::getLE16(net.data() + 13), 9999);
    const auto login = source->getDeviceUserAccountPassword();
    EXPECT_EQ(std::vector<uint8_t>(login.begin() + 33, login.end()), std::vector<uint8_t>(16, 0));
    device.reset();
    EXPECT_EQ(coreAnswerSource()->getDeviceName(), "") << "the defaults come back with the device model gone";
}

}  // namespace

namespace {

constexpr ESubBoardID kNetportCard = static_cast<ESubBoardID>(214);
constexpr ESubBoardID kFiberCard = static_cast<ESubBoardID>(215);

// A sending card of the given kind with net ports (and, for a fibre card, fibre ports).
template <class Base>
class TestSendingCard : public Base {
  public:
    TestSendingCard(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid, CDeviceSimulator* owner)
        : Base(slot, type, family, valid, owner) {
        const bool fiber = std::is_same<Base, CFiberBoardSimulator>::value;
        for (uint8_t i = 0; i < (fiber ? 2 : 0); ++i) {
            this->template createPortSimulator<CFiberPortSimulator>(EVideoPortType_None, SAllChipIdx(0),
                                                                    SFpgaChipPort(i), this);
        }
        for (uint8_t i = 0; i < (fiber ? 9 : 6); ++i) {
            this->template createPortSimulator<CNetportSimulator>(EVideoPortType_None, SAllChipIdx(0),
                                                                  SFpgaChipPort(16 + i), this);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

const CSubBoardFactory::Register<TestSendingCard<CNetportBoardSimulator>> regNetport(kNetportCard,
                                                                                     EBoardSET_Output);
const CSubBoardFactory::Register<TestSendingCard<CFiberBoardSimulator>> regFiber(kFiberCard,
                                                                                 EBoardSET_Output);

}  // namespace

TEST_F(InventoryTest, PortCountsOfTheFirstNetportAndFibreCards) {
    EXPECT_EQ(helper->getNetportCntOfNetportBoard(), 0);
    EXPECT_EQ(helper->getFiberPortSimulatorCnt(), 0);
    EXPECT_EQ(helper->getNetportCntOfFiberPort(), 0);
    device->createSubBoardSimulator(0x1002, kNetportCard, EBoardSET_None, 1);
    device->createSubBoardSimulator(0x1003, kFiberCard, EBoardSET_None, 1);
    EXPECT_EQ(helper->getNetportCntOfNetportBoard(), 6);
    EXPECT_EQ(helper->getFiberPortSimulatorCnt(), 2);
    EXPECT_EQ(helper->getNetportCntOfFiberPort(), 2) << "9 net ports, four per fibre port";
}
