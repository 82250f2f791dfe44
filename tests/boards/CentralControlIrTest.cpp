#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "FakeChassis.h"
#include "core/vprotocal/fta_frame/CFpgaToArmFrames.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/subBoard/CentralControlBoard/CCentralBoardInfoProcessor.h"
#include "module/subBoard/CentralControlBoard/CCentralControlAnswers.h"
#include "module/subBoard/CentralControlBoard/CCentralControlBoardSimulator.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Board = CCentralControlBoardSimulator;

constexpr uint16_t kSlot = 3;

// A central-control packet of an IR-learning result (board kind 3, message kind 2).
Bytes learnResult(uint16_t slot, uint8_t result, const Bytes& code, uint32_t statedCodeLen) {
    Bytes f(55 + code.size(), 0);
    bytes::putLE16(f.data() + 1, slot);
    f[6] = 250;
    f[16] = 0x08;
    f[17] = 0x01;
    bytes::putLE16(f.data() + 22, static_cast<uint16_t>(f.size() - 24));
    f[24] = 3;
    bytes::putLE16(f.data() + 32, 1);
    f[36] = 2;
    bytes::putLE16(f.data() + 40, static_cast<uint16_t>(f.size() - 42));
    f[42] = result;
    f[43] = 0x07;  // protocol
    f[44] = 0x21;  // address
    f[45] = 0x42;  // control
    bytes::putLE32(f.data() + 46, 38000);
    f[50] = 3;  // repeat
    bytes::putLE32(f.data() + 51, statedCodeLen);
    std::copy(code.begin(), code.end(), f.begin() + 55);
    return f;
}

std::shared_ptr<SFrameWrapper> wrap(const Bytes& b) {
    auto w = std::make_shared<SFrameWrapper>();
    w->assign(b.data(), b.size());
    return w;
}

Bytes block(IDataToHost& push) {
    Bytes buf(IDataToHost::kPushBufferSize, 0);
    push.setAnswerData(buf.data(), static_cast<uint32_t>(buf.size()));
    buf.resize(push.doDetect());
    return buf;
}

Bytes learnStateBlock(uint8_t status, uint8_t result) {
    Bytes b(32, 0);
    const Bytes head = {0xAB, 0xAB, 0xAB, 0xAB, 0xD0, 0x08, 32, 0, 1, 2, 0};
    std::copy(head.begin(), head.end(), b.begin());
    bytes::putLE16(b.data() + 16, kSlot);
    b[18] = 250;
    b[24] = status;
    b[25] = result;
    return b;
}

struct CentralControlIr : ::testing::Test {
    TempDeviceRoot root;
    FakeChassis chassis{root.path() + "/store"};
    Board* board = nullptr;
    platform::ManualClock clock;
    std::unique_ptr<CActiveUploadDataThread> ownUploads;
    int64_t now = 0;

    void SetUp() override {
        board =
            chassis.add(new Board(kSlot, ESubBoardID_CentralControl, EBoardSET_CentralControl, 1, nullptr));
        platform::setClock(&clock);
        now = std::chrono::duration_cast<std::chrono::seconds>(clock.wallNow().time_since_epoch()).count();
        // Without a host client every push stays queued where the test sees it.
        if (CActiveUploadDataThread::current() == nullptr) {
            ownUploads = std::make_unique<CActiveUploadDataThread>();
        }
    }
    void TearDown() override { platform::setClock(nullptr); }

    std::vector<std::shared_ptr<IDataToHost>> pushesSince(size_t before) {
        auto all = CActiveUploadDataThread::current()->pendingPushes();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    size_t pending() { return CActiveUploadDataThread::current()->pendingCount(); }
};

TEST_F(CentralControlIr, ResultWithinTheMinuteIsStoredAndPushed) {
    struct Case {
        const char* what;
        int64_t startAgo;  // 0: learning never stamped
        uint8_t result;
        const char* logLine;
        uint8_t wantResult;
        bool codeStored;
    };
    const Case cases[] = {
        {"learned, never stamped", -1, 1, "IR learn time less than 60s and success", 1, true},
        {"learned after 59 s", 59, 1, "IR learn time less than 60s and success", 1, true},
        {"failed", 10, 0, "IR learn time less than 60s but failed", 2, false},
        {"any other result byte fails", 10, 9, "IR learn time less than 60s but failed", 2, false},
        {"result after 60 s", 60, 1, "IR learn result received but timeout, slot=0x03", 2, false},
    };
    const Bytes code = {0xA1, 0xB2, 0xC3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        board->setTmpIRCommandInfo(tagSIRCommandInfo{});
        board->setIRLearnResult(0);
        board->setIRLearnStartTime(c.startAgo < 0 ? 0 : now - c.startAgo);
        board->setIRLearnStatus(Board::IrLearnStatus_Learning);
        CapturedLog log;
        const size_t before = pending();
        EXPECT_TRUE(CCentralBoardInfoProcessor::processCentralBoardResponseIrLearnResult(
            {wrap(learnResult(kSlot, c.result, code, 3))}));
        EXPECT_EQ(log.count(c.logLine), 1);
        EXPECT_EQ(board->getIRLearnStatus(), Board::IrLearnStatus_Idle);
        EXPECT_EQ(board->getIRLearnResult(), c.wantResult);
        const auto pushes = pushesSince(before);
        ASSERT_EQ(pushes.size(), c.codeStored ? 2u : 1u);
        EXPECT_EQ(block(*pushes[0]), learnStateBlock(0, c.wantResult));
        EXPECT_EQ(board->getTmpIRCommandInfo().code, c.codeStored ? code : Bytes{});
        if (c.codeStored) {
            const Bytes want = {
                0xAB, 0xAB, 0xAB, 0xAB, 0xD0,  0x09, 47,   0,    1,    0,    0,   0,
                0,    0,    0,    0,    kSlot, 0,    250,  0,    1,    0,    0,   0,  // board part, one code
                19,   0,    0,    0,    0x07,  0x21, 0x42, 0x70, 0x94, 0,    0,   3,
                0,    0,    0,    0,    3,     0,    0,    0,    0xA1, 0xB2, 0xC3};
            EXPECT_EQ(block(*pushes[1]), want);
        }
    }
}

TEST_F(CentralControlIr, PacketsThatCannotBeTakenChangeNothing) {
    board->setIRLearnStatus(Board::IrLearnStatus_Learning);
    CapturedLog log;
    const size_t before = pending();
    // A slot without a board stops the message; the packet after it is not looked at.
    EXPECT_FALSE(CCentralBoardInfoProcessor::processCentralBoardResponseIrLearnResult(
        {wrap(learnResult(9, 1, {1}, 1)), wrap(learnResult(kSlot, 1, {1}, 1))}));
    EXPECT_EQ(log.count("IR learn result not found for slot=0x09"), 1);
    // A code said to be longer than the packet is not read.
    EXPECT_TRUE(CCentralBoardInfoProcessor::processCentralBoardResponseIrLearnResult(
        {wrap(learnResult(kSlot, 1, {1, 2}, 3))}));
    EXPECT_EQ(pending(), before);
    EXPECT_EQ(board->getIRLearnStatus(), Board::IrLearnStatus_Learning);
    EXPECT_EQ(board->getIRLearnResult(), Board::IrLearnResult_None);

    // A board that is not available is not found either.
    board->SetBoardValid(0);
    EXPECT_FALSE(CCentralBoardInfoProcessor::processCentralBoardResponseIrLearnResult(
        {wrap(learnResult(kSlot, 1, {1}, 1))}));
}

TEST_F(CentralControlIr, TransparentFrameHandsACompleteResultToTheBoard) {
    CFpgaToArmFrame0801 handler("CFpgaToArmFrame0801");
    handler.setFrameWrapper(wrap(learnResult(kSlot, 1, {0x55}, 1)));
    ASSERT_TRUE(handler.isComplete());
    handler.process();
    EXPECT_EQ(board->getIRLearnResult(), Board::IrLearnResult_Learned);
    EXPECT_EQ(board->getTmpIRCommandInfo().code, Bytes{0x55});
}

TEST(CentralControlBoard, TemporaryCodeIsRefusedWhileLearningAndWhenUnchanged) {
    Board board(kSlot, ESubBoardID_CentralControl, EBoardSET_CentralControl, 1, nullptr);
    tagSIRCommandInfo ir;
    ir.code = {1, 2};
    EXPECT_TRUE(board.setTmpIRCommandInfo(ir));
    EXPECT_FALSE(board.setTmpIRCommandInfo(ir));
    ir.repeatCount = 2;
    EXPECT_TRUE(board.setIRLearnStatus(Board::IrLearnStatus_Learning));
    EXPECT_FALSE(board.setIRLearnStatus(Board::IrLearnStatus_Learning));
    EXPECT_FALSE(board.setTmpIRCommandInfo(ir));
    EXPECT_EQ(board.getTmpIRCommandInfo().repeatCount, 0);
}

}  // namespace
