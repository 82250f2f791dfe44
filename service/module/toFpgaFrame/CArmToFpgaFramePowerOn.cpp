// The power-on push, screen enabling and the net-port disable frames.
#include <chrono>

#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/dualMachine/CDualMachineHoStandby.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "platform/Clock.h"

namespace {

constexpr uint8_t kCmdEnableScreen = 0x81;
constexpr size_t kEnableScreenLen = 18;
constexpr size_t kScreenOffOffset = 17;
constexpr uint8_t kCmdNetportDisable = 0x38;
constexpr size_t kNetportDisableLen = 31;
constexpr size_t kPortBitmapOffset = 21;
constexpr size_t kPortBitmapBytes = 10;
constexpr uint8_t kAllPortsOff = 0xFF;
// Boards of this type get their fibre output mode inside the power-on push itself.
constexpr ESubBoardID kHdbtOutputBoard = static_cast<ESubBoardID>(168);
// Each half of the power-on push settles for this long before the next one starts.
constexpr std::chrono::seconds kPowerOnSettle{1};

tagSA2FCmdDeal enableRecord(const COutputBoardSimulator* board) {
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdEnableScreen, kEnableScreenLen);
    fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), 0);
    return r;
}

}  // namespace

void CArmToFpgaFrame::paramInitStartPowerOn(const OutputGroupList& groups) {
    // Not under the push lock: host commands may push between the steps while this one settles.
    enableScreenDirectly(groups, false);
    sendNormalComposistSerialFrames(disableNetport_ex(1));
    platform::clock().sleepFor(kPowerOnSettle);
    FpgaParamSet set = getPowerOnParamFlag();
    set.insert(ogOsdParam);
    SetParamToFpga(set, groups, true);
    for (const auto& og : groups) {
        if (og == nullptr) {
            continue;
        }
        for (COutputBoardSimulator* board : og->getOutputPort()->getOutputBoards()) {
            if (board->GetBoardType() != kHdbtOutputBoard) {
                setFiberOutputMode(board->GetSlotToFPGA(), board->GetBoardType());
            }
        }
    }
    platform::clock().sleepFor(kPowerOnSettle);
}

void CArmToFpgaFrame::paramInitEndPowerOn(const OutputGroupList& groups) {
    SFrameWrapperList out;
    fpgaRecord::appendAll(out, setBatchStart_ex(groups, EBatchParamType_Normal));
    fpgaRecord::appendAll(out, enableScreen_ex(groups));
    fpgaRecord::appendAll(out, setBatchEnd_ex(groups, EBatchParamType_Normal));
    CDeviceSimulatorHelper* helper = m_owner != nullptr ? m_owner : CDeviceSimulatorHelper::current();
    CDualMachineHoStandby* standby = helper != nullptr ? helper->getDualMachineHoStandby() : nullptr;
    if (standby != nullptr && standby->getFuncEnable() != 0) {
        fpgaRecord::appendAll(out, setDisableOutputPort_ex());
    }
    sendNormalComposistSerialFrames(out);
}

void CArmToFpgaFrame::enableScreen(const OutputGroupList& groups) {
    spdlog::info("{} ", "enableScreen");
    SFrameWrapperList out;
    fpgaRecord::appendAll(out, setBatchStart_ex(groups, EBatchParamType_Normal));
    fpgaRecord::appendAll(out, enableScreen_ex(groups));
    fpgaRecord::appendAll(out, setBatchEnd_ex(groups, EBatchParamType_Normal));
    sendNormalComposistSerialFrames(out);
}

SFrameWrapperList CArmToFpgaFrame::enableScreen_ex(const OutputGroupList& groups) {
    spdlog::info("{} ", "enableScreen_ex");
    SFrameWrapperList out;
    for (const auto& og : groups) {
        if (og != nullptr) {
            fpgaRecord::appendAll(out, enableScreen_ex(og->getOutputPort()->getOutputBoardKeys()));
        }
    }
    log("enableScreen_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::enableScreen_ex(const std::vector<SBoard>& boards) {
    spdlog::info("{} ", "enableScreen_ex");
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        tagSA2FCmdDeal r = enableRecord(board);
        const auto og = board->getOutputGroup();
        fpgaRecord::group(r, og);
        r.data[kScreenOffOffset] =
            og != nullptr ? og->getRealTimeParam()->GetOGRealTimeParam().screenEnable : 0;
        fpgaRecord::append(out, r, "enableScreen_ex");
    }
    log("enableScreen_ex");
    return out;
}

void CArmToFpgaFrame::enableScreenDirectly(const OutputGroupList& groups, bool enable) {
    SFrameWrapperList out;
    fpgaRecord::appendAll(out, setBatchStart_ex(groups, EBatchParamType_Normal));
    fpgaRecord::appendAll(out, enableScreenDirectly_ex(groups, enable));
    fpgaRecord::appendAll(out, setBatchEnd_ex(groups, EBatchParamType_Normal));
    sendNormalComposistSerialFrames(out);
}

SFrameWrapperList CArmToFpgaFrame::enableScreenDirectly_ex(const OutputGroupList& groups, bool enable) {
    spdlog::info("{} ", "enableScreenDirectly_ex");
    SFrameWrapperList out;
    for (const auto& og : groups) {
        if (og != nullptr) {
            fpgaRecord::appendAll(out,
                                  enableScreenDirectly_ex(og->getOutputPort()->getOutputBoardKeys(), enable));
        }
    }
    log("enableScreenDirectly_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::enableScreenDirectly_ex(const std::vector<SBoard>& boards, bool enable) {
    spdlog::info("{} ", "enableScreenDirectly_ex");
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        const auto og = board->getOutputGroup();
        if (og == nullptr) {
            continue;
        }
        tagSA2FCmdDeal r = enableRecord(board);
        fpgaRecord::group(r, og);
        r.data[kScreenOffOffset] = enable ? 0 : 1;
        fpgaRecord::append(out, r, "enableScreenDirectly_ex");
    }
    log("enableScreenDirectly_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setDisableOutputPort_ex() {
    spdlog::info("CArmToFpgaFrame::setDisableOutputPort_ex(void)");
    return setDisableOutputPort_ex(fpgaBoards::keys<COutputBoardSimulator*>(true));
}

SFrameWrapperList CArmToFpgaFrame::setDisableOutputPort_ex(const std::vector<SBoard>& boards) {
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        spdlog::info("setDisableOutputPort_ex: slot={}", board->GetSlot());
        for (const auto& chip : board->GetPortWithChipIdx()) {
            tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdNetportDisable, kNetportDisableLen);
            fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), chip.first.getValue());
            for (COutputPortSimulator* port : chip.second) {
                const uint8_t n = port->GetPortIdxToBoard();
                const uint8_t disable = port->GetDisable();
                spdlog::info("setDisableOutputPort_ex: portIdxToFpga={}, outputPortDisable={}", n, disable);
                if (disable != 0 && n / 8u < kPortBitmapBytes) {
                    r.data[kPortBitmapOffset + n / 8u] |= static_cast<uint8_t>(1u << (n % 8u));
                }
            }
            fpgaRecord::append(out, r, "setDisableOutputPort_ex");
        }
    }
    log("setDisableOutputPort_ex");
    return out;
}

void CArmToFpgaFrame::setDisableOutputPort() {
    sendNormalComposistSerialFrames(setDisableOutputPort_ex());
}

SFrameWrapperList CArmToFpgaFrame::disableNetport_ex(uint8_t disable) {
    return disableNetport_ex(fpgaBoards::keys<CSubBoardSimulator*>(true), disable);
}

SFrameWrapperList CArmToFpgaFrame::disableNetport_ex(const std::vector<SBoard>& boards, uint8_t disable) {
    SFrameWrapperList out;
    for (const SBoard& key : boards) {
        fpgaRecord::appendAll(out, disableNetport_ex(key.slot, key.boardType, disable));
    }
    return out;
}

SFrameWrapperList CArmToFpgaFrame::disableNetport_ex(uint16_t slot, ESubBoardID type, uint8_t disable) {
    SFrameWrapperList out;
    auto* board = fpgaBoards::one<COutputBoardSimulator*>(slot, type, true);
    if (board == nullptr) {
        return out;
    }
    spdlog::info("disableNetport_ex: slot={}, disable={}", board->GetSlot(), disable);
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdNetportDisable, kNetportDisableLen);
    std::fill_n(r.data.begin() + kPortBitmapOffset, kPortBitmapBytes, disable != 0 ? kAllPortsOff : 0);
    for (const auto& chip : board->GetPortWithChipIdx()) {
        fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), chip.first.getValue());
        fpgaRecord::append(out, r, "disableNetport_ex");
    }
    return out;
}

void CArmToFpgaFrame::setFiberOutputMode(uint16_t slot, ESubBoardID type) {
    SFrameWrapperList out = setFiberOutputMode_ex(slot, type);
    fpgaRecord::appendAll(out, sendHdbtRelateFrames_ex(slot, type));
    sendNormalComposistSerialFrames(out);
}
