// Net-port backup and the receiving-card layout behind the net ports.
#include <spdlog/spdlog.h>

#include "core/output/COutputFrames.h"
#include "core/vprotocal/atr_frame/CArmToRcvCardFrame.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "platform/ByteOrder.h"

namespace {

// Net-port backup frame.
constexpr uint8_t kCmdBackup = 0x36;
constexpr size_t kBackupFixedLen = 30;
constexpr uint8_t kBackupConstants[] = {0x3C, 0x1E, 0x10, 0x04};
constexpr size_t kBackupConstantsOffset = 20;
constexpr size_t kBackupPortCount = 28;
constexpr size_t kBackupMask = 30;

// Layout frames, command 0x8A.
constexpr uint8_t kCmdLayout = 0x8A;
constexpr size_t kLayoutPort = 17;
constexpr size_t kLayoutBlockLen = 21;
constexpr size_t kLayoutSubCmd = 23;
constexpr uint8_t kSubCmdLayoutEnable = 1;
constexpr uint8_t kSubCmdLayoutData = 2;
constexpr size_t kLayoutEnableLen = 25;
constexpr size_t kLayoutEnableFlag = 24;
constexpr uint16_t kLayoutEnableBlockLen = 1;
constexpr uint16_t kAllChipPorts = 0xFFFF;
constexpr size_t kLayoutDataMarker = 24;
constexpr uint8_t kLayoutDataMarkerValue = 2;
constexpr size_t kLayoutValue = 27;
constexpr size_t kLayoutBlock = 28;
// The block length the frame announces counts the four bytes before the block.
constexpr size_t kLayoutBlockLead = 4;
constexpr uint16_t kAllGlobalPorts = 0xFFFF;
constexpr unsigned kVpRowOffsetBit = 8;
constexpr unsigned kVpTraceBit = 13;
constexpr unsigned kVpColOffsetBit = 12;

bool hasBasicData() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    return helper != nullptr && helper->getBasicData() != nullptr;
}

uint16_t totalNetports() {
    ISubBoardDirectory* device = subBoardDirectory::get();
    CDeviceSlotConfig* slots = device != nullptr ? device->slotConfig() : nullptr;
    return slots != nullptr ? slots->GetAllOutputBoardMaxNetportCnt() : 0;
}

// The layout data frame of one port: the block (caller's or stored), rewritten for the group's
// virtual pixels. False when the block does not fit a frame.
bool layoutDataRecord(tagSA2FCmdDeal& r, const COutputBoardSimulator* board, CNetportSimulator* port,
                      uint16_t vp, const uint8_t* data, uint16_t len, int useStored) {
    std::vector<uint8_t> block;
    if (useStored != 0) {
        const std::vector<uint8_t> stored = port->getComplexLayout();
        block.assign(stored.begin() + CNetportSimulator::kComplexLayoutBlockOffset,
                     stored.begin() + CNetportSimulator::kComplexLayoutBlockOffset +
                         CNetportSimulator::kComplexLayoutBlockSize);
    } else if (data != nullptr) {
        block.assign(data, data + len);
    }
    if (block.size() > CArmToFpgaFrame::kMaxLayoutBlock) {
        spdlog::error("CArmToFpgaFrame::setLayout_ex layout block {} bytes above {}, not sent", block.size(),
                      CArmToFpgaFrame::kMaxLayoutBlock);
        return false;
    }
    const tagSOutputPortArea area = port->GetFobOrNobOutputPortArea();
    OutputGroupVirtualPixel::realToVirtualConnect(
        static_cast<uint8_t>(vp & 0xFFu), (vp >> kVpRowOffsetBit) & 1u, (vp >> kVpTraceBit) & 1u,
        (vp >> kVpColOffsetBit) & 1u, area.x, area.y, block.empty() ? nullptr : block.data());
    fpgaRecord::resize(r, kLayoutBlock + block.size());
    std::copy(block.begin(), block.end(), r.data.begin() + kLayoutBlock);
    bytes::putLE16(r.data.data() + kLayoutBlockLen, static_cast<uint16_t>(block.size() + kLayoutBlockLead));
    bytes::putLE16(r.data.data() + kLayoutPort, port->GetPortIdxToBoard());
    fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), 0);
    fpgaRecord::group(r, false, 0);
    return true;
}

}  // namespace

SFrameWrapperList CArmToFpgaFrame::setNetportBackup_ex(const std::vector<SBoard>& boards) {
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        const auto ports = board->getPortSimulators<CNetportSimulator*>();
        const size_t n = ports.size();
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdBackup, kBackupFixedLen + (n + 7) / 8);
        std::copy(std::begin(kBackupConstants), std::end(kBackupConstants),
                  r.data.begin() + kBackupConstantsOffset);
        bytes::putLE16(r.data.data() + kBackupPortCount, static_cast<uint16_t>(n));
        for (size_t k = 0; k < n; ++k) {
            if (ports[k]->GetBackup() != 0) {
                r.data[kBackupMask + k / 8] |= static_cast<uint8_t>(1u << (k % 8));
            }
        }
        for (const auto& chip : board->GetPortWithChipIdx()) {
            fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), chip.first.getValue());
            fpgaRecord::append(out, r, "setNetportBackup_ex");
        }
    }
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setNetportBackup_ex() {
    return setNetportBackup_ex(fpgaBoards::keys<CSubBoardSimulator*>(true));
}

void CArmToFpgaFrame::setNetportBackup() {
    sendNormalComposistSerialFrames(setNetportBackup_ex());
}

SFrameWrapperList CArmToFpgaFrame::enableLayout_ex(const std::vector<SBoard>& boards, uint8_t enable) {
    spdlog::debug("{}", "enableLayout_ex");
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdLayout, kLayoutEnableLen);
    spdlog::debug("CArmToFpgaFrame::enableLayout_ex pEnableLayout->flag {}", r.data[kLayoutEnableFlag]);
    bytes::putLE16(r.data.data() + kLayoutPort, kAllChipPorts);
    bytes::putLE16(r.data.data() + kLayoutBlockLen, kLayoutEnableBlockLen);
    r.data[kLayoutSubCmd] = kSubCmdLayoutEnable;
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        const auto og = board->getOutputGroup();
        if (og == nullptr) {
            continue;
        }
        r.data[kLayoutEnableFlag] = (og->getBasePara()->GetEnableLayout() != 0 && enable != 0) ? 1 : 0;
        fpgaRecord::group(r, og);
        for (const auto& chip : board->GetPortWithChipIdx()) {
            fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), chip.first.getValue());
            fpgaRecord::append(out, r, "enableLayout_ex");
        }
    }
    log("enableLayout_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setLayout_ex(const std::vector<SBoard>& boards, SGlobalPort port,
                                                uint8_t value, const uint8_t* data, uint16_t len,
                                                int useStored) {
    spdlog::debug("{}", "setLayout_ex");
    SFrameWrapperList out;
    if (port.value != kAllGlobalPorts && port.value >= totalNetports()) {
        return out;
    }
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdLayout, kLayoutBlock);
    r.data[kLayoutSubCmd] = kSubCmdLayoutData;
    r.data[kLayoutDataMarker] = kLayoutDataMarkerValue;
    r.data[kLayoutValue] = value;
    if (port.value == kAllGlobalPorts) {
        for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
            const auto og = board->getOutputGroup();
            if (og == nullptr) {
                continue;
            }
            const uint16_t vp = og->getVirtualPixel()->GetVirtualPixelInfo();
            for (COutputPortSimulator* p : board->getPortSimulators<COutputPortSimulator*>()) {
                auto* net = dynamic_cast<CNetportSimulator*>(p);
                if (net == nullptr || !layoutDataRecord(r, board, net, vp, data, len, useStored)) {
                    continue;
                }
                // Once for the port's own chip and once for chip 0.
                r.data[fpgaRecord::kChipIdx] = net->GetChipIdx().getValue();
                fpgaRecord::append(out, r, "setLayout_ex");
                r.data[fpgaRecord::kChipIdx] = 0;
                fpgaRecord::append(out, r, "setLayout_ex");
            }
        }
        log("setLayout_ex");
        return out;
    }
    const auto found =
        CNetportOrFiberBoardSimulator::findGlobalNetport(subBoardDirectory::boards(true), port, true);
    if (found.first == nullptr || found.second == nullptr) {
        return out;
    }
    const auto og = found.second->getOutputGroup();
    if (og == nullptr ||
        !layoutDataRecord(r, found.first, found.second, og->getVirtualPixel()->GetVirtualPixelInfo(), data,
                          len, useStored)) {
        return out;
    }
    r.data[fpgaRecord::kChipIdx] =
        found.first->GetPortWithChipIdx().empty() ? 0 : found.second->GetChipIdx().getValue();
    fpgaRecord::append(out, r, "setLayout_ex");
    log("setLayout_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setLayoutConnectionData_ex(const std::vector<SBoard>& boards,
                                                              SGlobalPort port, uint8_t value,
                                                              const uint8_t* data, uint16_t len,
                                                              int useStored) {
    SFrameWrapperList out;
    if (!hasBasicData()) {
        return out;
    }
    for (const SBoard& key : boards) {
        fpgaRecord::appendAll(out, enableLayout_ex({key}, 0));
        fpgaRecord::appendAll(out, setLayout_ex({key}, port, value, data, len, useStored));
        fpgaRecord::appendAll(out, enableLayout_ex({key}, 1));
    }
    return out;
}

void CArmToFpgaFrame::setLayoutConnectionData(const std::vector<SBoard>& boards, SGlobalPort port,
                                              uint8_t value, const uint8_t* data, uint16_t len,
                                              int useStored) {
    SFrameWrapperList frames = setLayoutConnectionData_ex(boards, port, value, data, len, useStored);
    if (!frames.empty()) {
        sendOutputFrame(std::make_shared<COutputSerialFrame>(frames));
    }
}

SFrameWrapperList CArmToFpgaFrame::EnableLayoutConnection_ex(const std::vector<SBoard>& boards) {
    SFrameWrapperList out;
    if (!hasBasicData()) {
        return out;
    }
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        const auto og = board->getOutputGroup();
        if (og == nullptr) {
            continue;
        }
        fpgaRecord::appendAll(out, enableLayout_ex({board->getBoardKey()}, 1));
        if (og->getBasePara()->GetEnableLayout() == 0) {
            for (auto& frame : CArmToRcvCardFrame::loadRcvCardParam_ex({board->getBoardKey()})) {
                out.push_back(std::move(frame));
            }
        }
    }
    return out;
}
