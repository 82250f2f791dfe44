#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/fta_frame/CFpgaToArmFrame0a.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/DDRMonitor/ddrMonitor.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "platform/ByteOrder.h"
#include "platform/emu/ChassisDescription.h"
#include "platform/emu/EmulatedBoards.h"
#include "platform/emu/EmulatedFpga.h"
#include "boards/StatusFrames.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"

namespace fs = std::filesystem;
using platform::emu::CardDescription;
using platform::emu::ChassisDescription;
using platform::emu::EmulatedBoards;

namespace {

constexpr ESubBoardID kCardA = static_cast<ESubBoardID>(199);
constexpr ESubBoardID kCardB = static_cast<ESubBoardID>(200);
constexpr ESubBoardID kOutputCard = static_cast<ESubBoardID>(201);

// A slot card whose own status update is scripted, so the sweep handling around it shows.
class ScriptedCard : public CSubBoardSimulator {
  public:
    ScriptedCard(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid, CDeviceSimulator* owner)
        : CSubBoardSimulator(slot, type, family, valid, owner) {}
    SubBoardChangeFlags updateAllData(const std::shared_ptr<SFrameWrapper>&) override {
        ++updates;
        return nextFlags;
    }
    void pullOut() override {
        ++pullOuts;
        m_valid = 0;
    }
    bool checkSlot() override { return true; }
    int updates = 0;
    int pullOuts = 0;
    SubBoardChangeFlags nextFlags;
};

const CSubBoardFactory::Register<ScriptedCard> regA(kCardA, EBoardSET_Input);
const CSubBoardFactory::Register<ScriptedCard> regB(kCardB, EBoardSET_Input);
const CSubBoardFactory::Register<ScriptedCard> regOut(kOutputCard, EBoardSET_Output);

CardDescription card(uint16_t slot, uint8_t boardId) {
    CardDescription c;
    c.slot = slot;
    c.kind = "input";
    c.boardId = boardId;
    c.chips.resize(1);
    return c;
}

using statusframes::wrap;

class DeviceModelTest : public ::testing::Test {
  protected:
    DeviceModelTest() {
        CDeviceSimulator::setPushSink([this](const std::vector<std::shared_ptr<IDataToHost>>& pushes) {
            for (const auto& p : pushes) {
                pushed.push_back(p->getClassName());
            }
        });
        chassis.backBoard.extra["present"] = false;
        chassis.backBoard.boardId = 241;
        chassis.backBoard.slot = 241;
        chassis.slots = {card(3, kCardA)};
        fpga.load(chassis);
    }
    ~DeviceModelTest() override {
        CDeviceSimulator::setPushSink(nullptr);
        CDeviceSimulator::setBoardThreadExecutor(nullptr);
    }

    CDeviceSimulator& device() {
        if (!m_device) {
            CDeviceSimulator::SOptions options;
            options.startServices = false;
            m_device = std::make_unique<CDeviceSimulator>(options);
        }
        return *m_device;
    }
    // One sweep of the emulated chassis as it stands now.
    void sweep(int times = 1) {
        for (int i = 0; i < times; ++i) {
            device().Frame0AUpdateData(wrap(EmulatedBoards::buildStatusReport(fpga.chassis())));
        }
    }
    ScriptedCard* cardIn(uint16_t slot) { return device().getSubBoardSimulator<ScriptedCard*>(slot, false); }

    TempDeviceRoot root;
    CapturedLog log;
    ChassisDescription chassis = ChassisDescription::defaults();
    platform::emu::EmulatedFpga fpga;
    std::vector<std::string> pushed;
    std::unique_ptr<CDeviceSimulator> m_device;
};

TEST_F(DeviceModelTest, ChassisBoardsComeFirstAndTheMainBoardIsNeverRetired) {
    auto boards = device().boards(false);
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[0]->getBoardKey(), SBoard(248, ESubBoardID_FrontPanel));
    EXPECT_EQ(boards[1]->getBoardKey(), SBoard(240, ESubBoardID_MainBoard));
    EXPECT_EQ(boards[2]->getBoardKey(), SBoard(252, ESubBoardID_FrontLight));
    EXPECT_FALSE(boards[0]->isBoardAvailable());  // the front panel starts invalid
    EXPECT_EQ(device().getDeviceErrorCode(), 0xFFFF);
    EXPECT_EQ(subBoardDirectory::get(), &device());
    // The output groups the board models see are the device data's.
    ASSERT_NE(device().outputGroups(), nullptr);
    EXPECT_EQ(device().outputGroups(), device().getDeviceSimulatorHelper()->getOgManger());
    EXPECT_EQ(device().getDeviceSimulatorHelper()->getOgManager(),
              device().getDeviceSimulatorHelper()->getOgManger());

    device().RemoveSubBoardSimulator(boards[1]);
    EXPECT_NE(device().getSubBoardSimulator<CMainBoardSimulator*>(240, false), nullptr);
    EXPECT_TRUE(device().getRetiredSubBoardSimulators().empty());
    EXPECT_FALSE(device().ReuseSubBoardSimulator(240, ESubBoardID_MainBoard, EBoardSET_MainBoard));
}

TEST_F(DeviceModelTest, NewBoardIsActedUponFromItsFourthPresentFrame) {
    sweep(3);
    EXPECT_EQ(cardIn(0x1003), nullptr);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(
            log.contains("isSlotFrameIgnored:slot=4099,boardType=199, frameCount=" + std::to_string(n)));
    }
    EXPECT_EQ(log.count("board insert"), 0);

    sweep();
    ScriptedCard* c = cardIn(0x1003);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isBoardAvailable());
    EXPECT_EQ(c->updates, 1);
    EXPECT_EQ(
        log.count(
            "onJudgeAndDealBoardPlug: board insert,slot = 4099,boardType = 199,chipIdx = 0,boardSet = 0"),
        1);
    // The count goes on growing while the board stays; nothing more is logged.
    sweep(2);
    EXPECT_EQ(device().getSlotFrameCnt().at(0x1003).count, 6u);
    EXPECT_EQ(log.count("board insert"), 1);
}

TEST_F(DeviceModelTest, PullOutActsAtOnceAndReinsertionIsDebouncedAndLoggedOnce) {
    sweep(4);
    ScriptedCard* c = cardIn(0x1003);
    ASSERT_NE(c, nullptr);

    ASSERT_TRUE(fpga.setCardPresent(0x1003, false));
    sweep();
    EXPECT_EQ(c->pullOuts, 1);
    EXPECT_FALSE(c->isBoardAvailable());
    EXPECT_EQ(log.count("pSubBoard->pullOut slot4099 board199"), 1);
    EXPECT_EQ(log.count("onJudgeAndDealBoardPlug: board pullout,slot = 4099,boardType = 0"), 1);
    sweep(2);
    EXPECT_EQ(c->pullOuts, 1);
    EXPECT_EQ(log.count("board pullout"), 1);
    // A pulled board stays active (invalid) in its slot; it is not retired.
    EXPECT_EQ(cardIn(0x1003), c);
    EXPECT_TRUE(device().getRetiredSubBoardSimulators().empty());

    // The empty slot reported type 0, so the same board counts again from 1.
    log.clear();
    fpga.setCardPresent(0x1003, true);
    sweep(3);
    EXPECT_FALSE(c->isBoardAvailable());
    EXPECT_TRUE(log.contains("frameCount=3"));
    sweep();
    EXPECT_TRUE(c->isBoardAvailable());
    EXPECT_EQ(cardIn(0x1003), c);
    EXPECT_EQ(log.count("board insert"), 1);
}

TEST_F(DeviceModelTest, ReplacedBoardIsRetiredAndItsModelReusedInAnotherSlot) {
    sweep(4);
    ScriptedCard* first = cardIn(0x1003);
    ASSERT_NE(first, nullptr);
    const std::string oldFile = first->getStorePath();

    fpga.setCardBoardId(0x1003, kCardB);
    sweep(4);
    ScriptedCard* second = cardIn(0x1003);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetBoardType(), kCardB);
    EXPECT_TRUE(log.contains("onJudgeAndDealBoardPlug: 01"));
    ASSERT_EQ(device().getRetiredSubBoardSimulators().size(), 1u);
    EXPECT_EQ(device().getRetiredSubBoardSimulators()[0], first);

    // A board of the first type in slot 5 takes the retired model, now keyed and stored there.
    auto c = fpga.chassis();
    c.slots.push_back(card(5, kCardA));
    fpga.load(c);
    sweep(4);
    ScriptedCard* reused = cardIn(0x1005);
    EXPECT_EQ(reused, first);
    EXPECT_EQ(reused->getBoardKey(), SBoard(0x1005, kCardA));
    EXPECT_NE(reused->getStorePath(), oldFile);
    EXPECT_NE(reused->getStorePath().find("s4101b199param"), std::string::npos);
    EXPECT_TRUE(device().getRetiredSubBoardSimulators().empty());
}

TEST_F(DeviceModelTest, MainBoardSlotAndTypeZeroNeverInsert) {
    CardDescription main = card(240, 240);
    CardDescription zero = card(7, 0);
    auto c = fpga.chassis();
    c.slots = {main, zero};
    fpga.load(c);
    sweep(5);
    // A main board reported in a card slot gets its model, marked as not in its slot.
    EXPECT_EQ(device().boards(false).size(), 4u);
    auto* stray = device().getSubBoardSimulator<CMainBoardSimulator*>(0x10F0, false);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->getErrorCode().count(EBoardErrorCode_SlotMismatch), 1u);
    EXPECT_EQ(device()
                  .getSubBoardSimulator<CMainBoardSimulator*>(240, false)
                  ->getErrorCode()
                  .count(EBoardErrorCode_SlotMismatch),
              0u);
    EXPECT_EQ(log.count("isSlotFrameIgnored:slot=240"), 0);
    EXPECT_EQ(log.count("isSlotFrameIgnored:slot=4103"), 0);
}

TEST_F(DeviceModelTest, QueuedPushesWaitWhileTheBoardHasErrorCodes) {
    sweep(4);
    ScriptedCard* c = cardIn(0x1003);
    ASSERT_NE(c, nullptr);
    pushed.clear();

    c->addPushObjs(CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload00f1"));
    c->addErrorCode(EBoardErrorCode_Starting);
    sweep();  // no change flag: nothing
    EXPECT_TRUE(pushed.empty());
    c->nextFlags = {ESubBoardChangeFlag_Version};
    sweep();  // a change while codes and pushes are there: 0062 then 00f0 instead
    EXPECT_EQ(pushed, (std::vector<std::string>{"CUpload0062", "CUpload00f0"}));
    std::vector<std::string> queued;
    for (const auto& p : c->getPushObjs()) {
        queued.push_back(p->getClassName());
    }
    EXPECT_NE(std::find(queued.begin(), queued.end(), "CUpload00f1"), queued.end()) << "the queue is kept";

    pushed.clear();
    c->clearAllErrorCode();
    sweep();  // codes gone: the queue goes out and is emptied
    EXPECT_EQ(pushed, queued);
    EXPECT_TRUE(c->getPushObjs().empty());
}

TEST_F(DeviceModelTest, AudioSwitchEndsEverySweepWithTheAudioPush) {
    int asked = 0;
    device().setAudioSignalSwitch([&asked] {
        ++asked;
        return false;
    });
    sweep(2);
    EXPECT_EQ(asked, 2);
}

TEST_F(DeviceModelTest, BackBoardHotPlugMessageSetsTheDeviceErrorCode) {
    struct Case {
        EBoardSET family;
        ESubBoardChangeFlag flag;
        uint16_t expected;
        const char* line;
    };
    const Case cases[] = {
        {EBoardSET_BackBoard, ESubBoardChangeFlag_PullOut, 0x0200, "BackBoard pullOut"},
        {EBoardSET_BackBoard, ESubBoardChangeFlag_Started, 0x0000, "BackBoard insert"},
        {EBoardSET_Output, ESubBoardChangeFlag_PullOut, 0x0000, nullptr},
    };
    for (const auto& c : cases) {
        Message::tagSBoardHotPlug msg;
        msg.boards[SBoard(241, ESubBoardID_BackBoard)] = {{c.flag}, c.family};
        log.clear();
        device().onBoardHotPlug(msg);
        EXPECT_EQ(device().getDeviceErrorCode(), c.expected);
        if (c.line != nullptr) {
            EXPECT_TRUE(log.contains(c.line));
        }
    }
}

TEST_F(DeviceModelTest, FrameTimeOutPullsEveryCardOnTheBoardThread) {
    auto c = fpga.chassis();
    c.backBoard.extra["present"] = true;
    fpga.load(c);
    sweep(4);
    auto* back = device().getFirstSubBoardSimulator<CBackBoardSimulator*>(false);
    ScriptedCard* cardA = cardIn(0x1003);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(cardA, nullptr);
    ASSERT_TRUE(back->isBoardAvailable());

    std::vector<std::function<void()>> queued;
    CDeviceSimulator::setBoardThreadExecutor(
        [&queued](std::function<void()> task) { queued.push_back(task); });
    Msg::SFrame0aTimeOut timeOut;
    SelfMessager::publish_sync(std::string("SFrame0aTimeOut"), timeOut);
    // Nothing changes on the delivering thread.
    EXPECT_EQ(cardA->pullOuts, 0);
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    EXPECT_EQ(cardA->pullOuts, 1);
    EXPECT_FALSE(back->isBoardValid());
    EXPECT_NE(device().getSubBoardSimulator<CMainBoardSimulator*>(240, true), nullptr);

    // Sweeps resume: the same boards are valid again at once, without a new insertion line.
    log.clear();
    sweep();
    EXPECT_TRUE(back->isBoardValid());
    EXPECT_EQ(log.count("board insert"), 0);
}

TEST_F(DeviceModelTest, MultiPacketSweepsReachTheDeviceModelThroughTheStatusReceiver) {
    auto c = fpga.chassis();
    c.slots.push_back(card(5, kCardB));
    c.extra["emptySlotsReported"] = false;  // packets of the given cards only
    fpga.load(c);
    CFpgaToArmFrame0a receiver("CFpgaToArmFrame0a", device().getDeviceSimulatorHelper());
    auto feed = [&receiver](const std::vector<std::shared_ptr<SFrameWrapper>>& packets) {
        for (const auto& p : packets) {
            receiver.setFrameWrapper(p);
            if (receiver.isComplete()) {
                receiver.process();
            }
        }
    };
    auto packets = wrap(EmulatedBoards::buildStatusReport(fpga.chassis()));
    ASSERT_EQ(packets.size(), 3u);  // back board, slot 3, slot 5
    // The start-up gate of the device data lets the first four sweeps go by.
    for (int i = 0; i < 8; ++i) {
        feed(packets);
    }
    EXPECT_NE(cardIn(0x1003), nullptr);
    EXPECT_NE(cardIn(0x1005), nullptr);

    // A damaged packet still counts in its sweep as a header without records; a sweep whose
    // packets arrive out of order is dropped whole.
    auto damaged = wrap(EmulatedBoards::buildStatusReport(fpga.chassis()));
    bytes::putLE16(damaged[1]->data.get() + 24, 9999);
    ScriptedCard* a = cardIn(0x1003);
    const int before = a->updates;
    feed(damaged);
    EXPECT_TRUE(log.contains("0a Frame Error slot4099 board199"));
    EXPECT_EQ(a->updates, before);
    EXPECT_EQ(cardIn(0x1005)->updates, 2);

    auto shuffled = wrap(EmulatedBoards::buildStatusReport(fpga.chassis()));
    std::swap(shuffled[0], shuffled[1]);
    feed(shuffled);
    EXPECT_EQ(cardIn(0x1005)->updates, 2);
}

TEST_F(DeviceModelTest, LegacyFoldersMoveIntoTheModelFolder) {
    const std::string paramRoot = CConfigure().getSaveProcessorParamPath();
    fs::create_directories(paramRoot + "/subBoard/inner");
    { std::ofstream(paramRoot + "/subBoard/inner/s1b2param") << "{}"; }
    const std::string helperDir = device().getDeviceSimulatorHelper()->getStoreDir();
    EXPECT_TRUE(fs::exists(helperDir + "/subBoard/inner/s1b2param"));
    EXPECT_FALSE(fs::exists(paramRoot + "/subBoard"));
}

TEST_F(DeviceModelTest, DdrMonitorKeepsOutputAndBackBoardItems) {
    CDDRMonitor& ddr = *device().getDDRMonitor();
    ASSERT_NE(device().createSubBoardSimulator(0x1008, kOutputCard, EBoardSET_None, 1), nullptr);
    ASSERT_NE(device().createSubBoardSimulator(0x1009, kCardA, EBoardSET_None, 1), nullptr);
    std::vector<tagDDRItem> items;
    ASSERT_TRUE(ddr.GetDDRStatus(SBoard(0x1008, kOutputCard), items));
    EXPECT_EQ(items.size(), 4u);
    EXPECT_FALSE(ddr.GetDDRStatus(SBoard(0x1009, kCardA), items));  // input boards carry none
    EXPECT_FALSE(ddr.RegisterBoard(SBoard(0x1008, kOutputCard)));
    EXPECT_EQ(CDDRMonitor::InitDDRItemList(SBoard(241, ESubBoardID_BackBoard)).size(), 1u);

    // A short record of the DDR kind updates the items it holds and still succeeds.
    std::vector<uint8_t> frame(24 + 222, 0);
    bytes::putLE16(frame.data() + 22, 222);
    uint8_t* r = frame.data() + 24;
    bytes::putLE16(r, 222);
    bytes::putLE16(r + 2, 0x1008);
    bytes::putLE16(r + 6, 0x1101);
    r[8] = kOutputCard;
    r[220] = 0x11;
    r[221] = 0x22;
    EXPECT_TRUE(ddr.parseFrame(frame.data(), frame.size()));
    ASSERT_TRUE(ddr.GetDDRStatus(SBoard(0x1008, kOutputCard), items));
    EXPECT_EQ(items[0].status, 0x11);
    EXPECT_EQ(items[1].status, 0x22);
    EXPECT_EQ(items[1].valid, 1);
    EXPECT_EQ(items[2].valid, 0);
    EXPECT_TRUE(log.contains("CDDRMonitor::UpdateDDRStatus:7"));

    // A payload longer than the frame is refused.
    bytes::putLE16(frame.data() + 22, 400);
    EXPECT_FALSE(ddr.parseFrame(frame.data(), frame.size()));
    EXPECT_TRUE(log.contains("ASSERT_PRINTF:  module/subBoard/DDRMonitor/ddrMonitor"));

    device().RemoveSubBoardSimulator(device().getSubBoardSimulator<CSubBoardSimulator*>(0x1008, false));
    EXPECT_FALSE(ddr.GetDDRStatus(SBoard(0x1008, kOutputCard), items));
}

}  // namespace
