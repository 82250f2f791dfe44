#include "core/vprotocal/fta_frame/CFpgaToArmFrames.h"

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/monitor/CMonitorManager.h"
#include "module/subBoard/CentralControlBoard/CCentralBoardInfoProcessor.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/IpBoard/CIpBoardInfoProcessor.h"
#include "platform/ByteOrder.h"

namespace {
constexpr uint8_t kPortValid = 0x01;
constexpr uint8_t kFixedForm = 0x02;
constexpr uint8_t kFixedFormOff = 0x04;
constexpr uint8_t kSubTypeTransparent = 0x01;
constexpr size_t kOffSubType = 17;
constexpr uint8_t kCentralCommand = 1;
constexpr uint8_t kCentralIrLearn = 2;
constexpr uint8_t kIpOnvifVerify = 1;
constexpr uint8_t kIpOnvifSearch = 2;
constexpr uint8_t kIpCameraList = 3;

bool fixedForm(uint8_t flags) {
    return (flags & kFixedForm) != 0 && (flags & kFixedFormOff) == 0;
}
}  // namespace

bool CFpgaToArmFrameee::isComplete() {
    if (!m_frame || !m_frame->data) {
        return false;
    }
    // The flags byte and, in the 64-byte form, the whole message must be present.
    const size_t size = m_frame->bufferSize;
    if (size < kMinSize || (fixedForm(m_frame->data[kOffFlags]) && size < kMinFixedSize)) {
        spdlog::error("receiving-card frame of {} bytes is shorter than its form; dropped", size);
        return false;
    }
    return true;
}

FrameList CFpgaToArmFrameee::process() {
    if (!isComplete()) {
        return {};
    }
    uint8_t* d = m_frame->data.get();
    const uint16_t slot = bytes::getLE16(d + kOffSlot);
    const uint8_t flags = d[kOffFlags];
    spdlog::debug("a1 1 slot={}, baordType={}, netportIdx={}, valid={}", slot, d[kOffBoardType],
                  bytes::getLE16(d + kOffPort), flags & kPortValid);
    if ((flags & kPortValid) != 0) {
        // The host knows the port by its device-wide index, the FPGA by chip and chip port.
        COutputBoardSimulator* board = nullptr;
        for (auto* b : subBoardDirectory::all<COutputBoardSimulator*>(true)) {
            if (b->GetSlot() == slot && b->GetBoardType() == d[kOffBoardType]) {
                board = b;
                break;
            }
        }
        auto* port = board != nullptr
                         ? board->getPortSimulator<COutputPortSimulator*>(
                               SAllChipIdx(d[kOffChipIdx]), SFpgaChipPort(bytes::getLE16(d + kOffPort)))
                         : nullptr;
        if (port != nullptr) {
            bytes::putLE16(d + kOffPort, port->GetGlobalPortIdx().getValue());
        }
    }
    const size_t len = fixedForm(flags) ? kFixedMessage : m_frame->bufferSize - kOffData;
    auto out = std::make_shared<SFrameWrapper>();
    out->assign(d + kOffData, len);
    CDeviceSimulatorHelper::getTransparentRcvDestination(out->channelType, out->interface);
    CMonitorManager::pauseRcvCaptureForHost(out->interface);
    return {out};
}

bool CFpgaToArmFrame0801::isFrameValid(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame || !frame->data || frame->bufferSize < kMinSize) {
        return false;
    }
    const uint8_t* d = frame->data.get();
    const uint16_t transLen = bytes::getLE16(d + kOffTransLen);
    const uint16_t slot = bytes::getLE16(d + 1);
    if (transLen == 0 || transLen > kMaxTransLen) {
        spdlog::error("Fpga Frame transLen over, len = {}, slot=0x{:2x}, chipIdx={}", transLen, slot, d[7]);
        return false;
    }
    const uint16_t payloadLen = bytes::getLE16(d + kOffPayloadLen);
    if (payloadLen == 0 || payloadLen > kMaxPayloadLen) {
        spdlog::error("Ip Board Frame payloadLen over, len = {}, slot=0x{:2x}", payloadLen, slot);
        return false;
    }
    if (kMinSize + payloadLen > frame->bufferSize) {
        spdlog::error("transparent packet of slot=0x{:2x} states {} payload bytes, holds {}; dropped", slot,
                      payloadLen, frame->bufferSize - kMinSize);
        return false;
    }
    const uint16_t count = bytes::getLE16(d + kOffPacketCount);
    const uint16_t index = bytes::getLE16(d + kOffPacketIndex);
    if (d[kOffSubType] == kSubTypeTransparent && d[kOffBoardKind] == kBoardIpCamera && index >= count) {
        spdlog::error("Ip Board Frame index error, slot=0x{:2x}, subCmdIdx = {}, subCmdCnt = {}", slot, index,
                      count);
        return false;
    }
    return true;
}

void CFpgaToArmFrame0801::setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) {
    if (!frame || !frame->data || frame->bufferSize < kMinSize) {
        spdlog::error("bufferSize error, fw->bufferSize = {}\n", frame ? frame->bufferSize : 0);
        return;
    }
    if (!isFrameValid(frame)) {
        return;
    }
    const uint8_t* d = frame->data.get();
    m_lastKind = {d[kOffBoardKind], d[kOffMessageKind]};
    m_lastBoard = {bytes::getLE16(d + 1), d[6]};
    m_haveLast = true;
    m_collections[m_lastKind][m_lastBoard].push_back(std::move(frame));
}

bool CFpgaToArmFrame0801::isComplete() {
    if (!m_haveLast) {
        return false;
    }
    auto kindIt = m_collections.find(m_lastKind);
    if (kindIt == m_collections.end()) {
        return false;
    }
    auto boardIt = kindIt->second.find(m_lastBoard);
    if (boardIt == kindIt->second.end() || boardIt->second.empty()) {
        return false;
    }
    SharedFrameList& list = boardIt->second;
    const uint8_t* last = list.back()->data.get();
    const uint16_t count = bytes::getLE16(last + kOffPacketCount);
    if (bytes::getLE16(last + kOffPacketIndex) + 1u != count) {
        return false;
    }
    bool consistent = list.size() == count;
    uint16_t position = 0;
    for (const auto& p : list) {
        consistent = consistent && bytes::getLE16(p->data.get() + kOffPacketIndex) == position++;
    }
    if (!consistent) {
        kindIt->second.erase(boardIt);
        return false;
    }
    return true;
}

FrameList CFpgaToArmFrame0801::process() {
    auto kindIt = m_collections.find(m_lastKind);
    if (!m_haveLast || kindIt == m_collections.end()) {
        return {};
    }
    auto boardIt = kindIt->second.find(m_lastBoard);
    if (boardIt == kindIt->second.end()) {
        return {};
    }
    const SharedFrameList packets = boardIt->second;
    const auto [boardKind, messageKind] = m_lastKind;
    if (boardKind == kBoardCentralControl) {
        if (messageKind == kCentralIrLearn) {
            CCentralBoardInfoProcessor::processCentralBoardResponseIrLearnResult(packets);
        } else if (messageKind == kCentralCommand) {
            CCentralBoardInfoProcessor::processCentralBoardResponseCommand(packets);
        }
    } else if (boardKind == kBoardIpCamera) {
        if (messageKind == kIpOnvifVerify) {
            CIpBoardInfoProcessor::processIpBoardOnvifVerifyInfo(packets);
        } else if (messageKind == kIpOnvifSearch) {
            CIpBoardInfoProcessor::processIpBoardSearchOnvifInfo(packets);
        } else if (messageKind == kIpCameraList) {
            CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
            if (helper != nullptr) {
                helper->dealIpcStatusChange(0);
            }
            CIpBoardInfoProcessor::processIpBoardIpcInfo(packets);
            if (helper != nullptr) {
                helper->dealIpcStatusChange(1);
            }
        }
    }
    kindIt->second.erase(boardIt);
    return {};
}

REGISTER_CLASS_BY_NAME(CFpgaToArmFrameee);
REGISTER_CLASS_BY_NAME(CFpgaToArmFrame0801);
