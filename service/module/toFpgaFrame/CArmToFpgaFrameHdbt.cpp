// Output modes of the fibre and HDBaseT cards and the frames an HDBaseT output card needs after
// a change.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/eventCenter/EventMsgCenterManager.h"
#include "module/og/COutputGroup.h"
#include "module/og/outputPort/COutputGroupOutPort.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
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

namespace {

constexpr uint8_t kCmdHdcp = 0x0B;
constexpr uint8_t kHdcpSub = 0x02;
constexpr size_t kHdcpLen = 35;
constexpr size_t kHdcpSubCmd = fpgaRecord::kCmd + 1;
constexpr size_t kHdcpOne = fpgaRecord::kCmd + 6;
constexpr size_t kHdcpOn = fpgaRecord::kCmd + 7;
constexpr size_t kHdcpMark = fpgaRecord::kCmd + 8;
constexpr uint8_t kHdcpModeOff = 2;
constexpr uint8_t kHdcpInputBoardType = 17;

struct SHdcpState {
    bool supported = false;
    bool on = false;
};

SHdcpState inputHdcp(CInputBoardSimulator* board) {
    for (CInputPortSimulator* port : board->getPortSimulators<CInputPortSimulator*>()) {
        if (port == nullptr) {
            spdlog::warn("pInputPort is nullptr");
            continue;
        }
        const auto info = port->getHdcpInfo();
        return {info[0] != 0, info[1] != 0};
    }
    return {};
}

// The port goes dark when protected input reaches it and it cannot carry HDCP; the group learns
// whether it holds such a board.
SHdcpState outputHdcp(CVideoOutputBoardSimulator* board) {
    const auto feeding = board->getInputVideoChannel();
    const bool protectedInput = std::any_of(feeding.begin(), feeding.end(),
                                            [](CInputPortSimulator* p) { return p->getHdcpInfo()[2] == 1; });
    const auto ports = board->getPortSimulators<CVideoOutputPortSimulator*>();
    SHdcpState state;
    if (!ports.empty()) {
        CVideoOutputPortSimulator* port = ports.front();
        const auto info = port->getHdcpInfo();
        state.supported = info[0] != 0;
        if (feeding.empty()) {
            port->setHdcpScreenOff(false);
        } else if (!protectedInput) {
            port->setHdcpScreenOff(false);
            state.on = info[1] != kHdcpModeOff;
        } else if (info[0] == 1) {
            port->setHdcpScreenOff(false);
            state.on = true;
        } else {
            port->setHdcpScreenOff(true);
        }
    }
    if (auto og = board->getOutputGroup()) {
        bool dark = false;
        for (auto* b : fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(
                 og->getOutputPort()->getOutputBoardKeys(), false)) {
            for (auto* p : b->getPortSimulators<CVideoOutputPortSimulator*>()) {
                dark = dark || p->getHdcpScreenOff();
            }
        }
        og->setHasNotSupportHdcpBoardFlag(dark);
        EventMsgCenterManager::getInstance().publishOgHdcpSupportEvent(og->getOutputGroupIdx().getValue(),
                                                                       dark);
    }
    return state;
}

}  // namespace

SFrameWrapperList CArmToFpgaFrame::setSubBoardHdcpEnable_ex(uint16_t slot, ESubBoardID type) {
    CSubBoardSimulator* board = fpgaBoards::one<CSubBoardSimulator*>(slot, type, true);
    if (board == nullptr) {
        spdlog::warn("pSubBoard is nullptr");
        return {};
    }
    SHdcpState state;
    if (auto* input = dynamic_cast<CInputBoardSimulator*>(board)) {
        state = inputHdcp(input);
    } else if (auto* video = dynamic_cast<CVideoOutputBoardSimulator*>(board)) {
        state = outputHdcp(video);
    }
    if (!state.supported) {
        spdlog::warn("hdcpInfo Not SupportHdcp");
        return {};
    }
    const EBoardChipType chipType = static_cast<uint8_t>(board->GetBoardType()) == kHdcpInputBoardType
                                        ? EBoardChipType_FPGA
                                        : EBoardChipType_ARM;
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdHdcp, kHdcpLen);
    fpgaRecord::target(r, slot, type, board->getAllChipIdx(chipType, SSameTypeChipIdx(0)).getValue());
    r.data[kHdcpSubCmd] = kHdcpSub;
    r.data[kHdcpOne] = 1;
    r.data[kHdcpOn] = state.on ? 1 : 0;
    r.data[kHdcpMark] = 0xFF;
    SFrameWrapperList out;
    fpgaRecord::append(out, r, "setSubBoardHdcpEnable_ex");
    log("setSubBoardHdcpEnable_ex");
    return out;
}
