// Output modes of the fibre and HDBaseT cards and the frames an HDBaseT output card needs after
// a change.
#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/IO/input/CInputBoardSimulatorHDBaseTx4_IN.h"
#include "module/subBoard/IO/output/CFiberBoardSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulatorHDBaseTx4_OUT.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/CArmToFpgaPLLConfig.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"

namespace {

constexpr uint8_t kCmdOutputMode = 0x56;
constexpr size_t kOutputModeLen = 23;
constexpr size_t kOutputModeInput = 17;
constexpr size_t kOutputModeCodes = 19;
constexpr size_t kOutputModePorts = 4;
constexpr uint8_t kHdbtInChips = 2;
constexpr ESubBoardID kHdbtOut = COutputBoardSimulatorHDBaseTx4_OUT::kType;

uint8_t fiberCode(uint8_t mode) {
    switch (mode) {
        case 1:
            return 0;
        case 2:
            return 1;
        default:
            return 3;
    }
}

}  // namespace

SFrameWrapperList CArmToFpgaFrame::setFiberOutputMode_ex(uint16_t slot, ESubBoardID type) {
    SFrameWrapperList out;
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdOutputMode, kOutputModeLen);
    uint8_t* d = r.data.data();
    if (type == CInputBoardSimulatorHDBaseTx4_IN::kType) {
        auto* board = fpgaBoards::one<CInputBoardSimulatorHDBaseTx4_IN*>(slot, type, true);
        if (board == nullptr) {
            return out;
        }
        const uint8_t code = board->getHDbaseTInWorkMode() == 2 ? 2 : 3;
        d[kOutputModeInput] = 1;
        std::fill(d + kOutputModeCodes, d + kOutputModeCodes + kOutputModePorts, code);
        for (uint8_t chip = 0; chip < kHdbtInChips; ++chip) {
            fpgaRecord::target(r, slot, type, chip);
            fpgaRecord::append(out, r, "setFiberOutputMode_ex");
        }
    } else if (type == kHdbtOut) {
        auto* board = fpgaBoards::one<COutputBoardSimulatorHDBaseTx4_OUT*>(slot, type, true);
        if (board == nullptr) {
            return out;
        }
        const uint8_t code = board->getHDbaseTOutWorkMode() == 1 ? 1 : 3;
        std::fill(d + kOutputModeCodes, d + kOutputModeCodes + kOutputModePorts, code);
        fpgaRecord::target(r, slot, type, 0);
        fpgaRecord::append(out, r, "setFiberOutputMode_ex");
    } else {
        auto* board = fpgaBoards::one<CFiberBoardSimulator*>(slot, type, true);
        if (board == nullptr) {
            return out;
        }
        const uint8_t code = fiberCode(board->getFiberOutPutMode());
        d[kOutputModeCodes] = 3;
        d[kOutputModeCodes + 1] = 3;
        d[kOutputModeCodes + 2] = code;
        d[kOutputModeCodes + 3] = code;
        for (const auto& chip : board->GetPortWithChipIdx()) {
            fpgaRecord::target(r, slot, type, chip.first.getValue());
            fpgaRecord::append(out, r, "setFiberOutputMode_ex");
        }
    }
    return out;
}

SFrameWrapperList CArmToFpgaFrame::sendHdbtRelateFrames_ex(uint16_t slot, ESubBoardID type) {
    if (type != kHdbtOut) {
        return {};
    }
    auto* board = fpgaBoards::one<CVideoOutputBoardSimulator*>(slot, type, true);
    if (board == nullptr) {
        spdlog::debug("sendHdbtRelateFrames_ex HDBTBoard is nullptr, slot:{}, boardType:{}", slot,
                      static_cast<int>(type));
        return {};
    }
    SFrameWrapperList out = setOutputVideoTiming_ex({board->getBoardKey()});
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    CArmToFpgaFrame* builder = helper != nullptr ? helper->getArmToFpgaFrame() : nullptr;
    if (CArmToFpgaPLLConfig* pll = builder != nullptr ? builder->getPllconfig() : nullptr) {
        fpgaRecord::appendAll(out, pll->setPLLConfig_ex_trellan_5345_03_hdbt(slot, kHdbtOut));
        fpgaRecord::appendAll(out, pll->setPLLConfig_ex_trellan_5345_05_hdbt(slot, kHdbtOut));
    }
    fpgaRecord::appendAll(out, setIT6615IOParam_ex({board->getBoardKey()}));
    spdlog::debug("sendHdbtRelateFrames_ex slot:{}, boardType:{}, frameSize:{}", slot, static_cast<int>(type),
                  out.size());
    return out;
}
