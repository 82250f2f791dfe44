#include "core/vprotocal/atr_frame/CArmToRcvCardFrame.h"

#include <algorithm>
#include <list>
#include <set>

#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "core/output/COutputFrames.h"
#include "module/og/COutputGroup.h"
#include "module/og/outputPort/COutputGroupOutPort.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/IO/CIOBoardSimluator.h"
#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "runtime/log/CLog.h"

namespace {

// Offsets in the FPGA command (the record's bytes from the FPGA command byte on).
constexpr size_t kOffFlags = 4;
constexpr size_t kOffGroup = 5;
constexpr size_t kOffChipPort = tagSA2FCmdDeal::kHeadSize + 1;
constexpr size_t kOffPortCount = tagSA2FCmdDeal::kHeadSize + 3;

// The parameter-loading packet every receiving card takes when layouts are connected.
constexpr uint16_t kLoadParamDataLen = 132;
constexpr uint8_t kLoadParamHead[] = {0x06, 0x00, 0x00, 0xFF, 0xFF, 0x77};
constexpr size_t kLoadParamSwitches = 10;
// Bit 0 of the flag byte of a net port's information: the link to the receiving cards is up.
constexpr uint64_t kPortInfoConnect = uint64_t{1} << 24;

std::vector<uint8_t> packet(uint16_t chipPort, uint16_t portCount, const uint8_t* data, uint16_t len) {
    std::vector<uint8_t> p(CArmToRcvCardFrame::kPacketHead + len, 0);
    p[0] = CArmToRcvCardFrame::kRcvPacket;
    bytes::putLE16(p.data() + 1, chipPort);
    bytes::putLE16(p.data() + 3, portCount);
    bytes::putLE16(p.data() + 5, len);
    std::copy(data, data + len, p.begin() + CArmToRcvCardFrame::kPacketHead);
    return p;
}

tagSA2FCmdDeal record(uint16_t fpgaSlot, ESubBoardID type, uint8_t chip, CframeIntervalUs interval,
                      uint8_t flags, uint8_t group, const std::vector<uint8_t>& body) {
    CFpgaFrameIntervalMs ms;
    ms = interval;
    tagSA2FCmdDeal r = tagSA2FCmdDeal::make(fpgaSlot, type, chip, ms.getValue(), body);
    r.data[0] = CArmToRcvCardFrame::kFpgaCmdTransparent;
    r.data[kOffFlags] = flags;
    r.data[kOffGroup] = group;
    r.interval = interval;
    r.previousInterval = CframeIntervalUs(0);
    r.sendEnable = 1;
    r.ctlType = FrameControlType_TRANSPARENT_RCV;
    return r;
}

// Chips of the card that lead to at least one net port whose link is up.
std::set<SAllChipIdx> chipsWithLinkedPorts(const CNetportOrFiberBoardSimulator& card) {
    std::set<SAllChipIdx> chips;
    for (CNetportSimulator* p : card.getPortSimulators<CNetportSimulator*>()) {
        if ((p->GetPortInfo() & kPortInfoConnect) != 0) {
            chips.insert(p->GetChipIdx());
        }
    }
    return chips;
}

}  // namespace

std::shared_ptr<SFrameWrapper> CArmToRcvCardFrame::SendFrameTransParentToRcv_ex(
    const tagSA2FCmdDeal& record) {
    auto frame = std::make_shared<SFrameWrapper>();
    frame->channelType = FrameChannelType_ATF_LAN;
    frame->ctlType = FrameControlType_TRANSPARENT_RCV;
    frame->slot = record.slot;
    frame->boardType = static_cast<uint8_t>(record.boardType);
    frame->interval = record.interval;
    frame->previousInterval = record.previousInterval;
    frame->sendEnable = record.sendEnable;
    frame->priority = record.priority;
    frame->unsharedBandwithChipIdx =
        CSubBoardSimulator::isUnsharedBandwidthBoardType(record.boardType) ? record.chipIdx : 0;

    taSRawContextMac mac;
    CSingleton<CLibevent>::getInstance().getRawSocketRkMac(mac);
    const size_t len = std::min(record.data.size(), tagSA2FCmdDeal::kMaxData);
    uint8_t* buf = frame->allocate(std::max(taSRawContextMac::kSize + len, kMinFrame));
    std::copy(mac.bytes, mac.bytes + taSRawContextMac::kSize, buf);
    std::copy(record.data.begin(), record.data.begin() + static_cast<std::ptrdiff_t>(len),
              buf + taSRawContextMac::kSize);
    return frame;
}

void CArmToRcvCardFrame::SendFrameTransParentToRcv(const tagSA2FCmdDeal& record) {
    auto frame = SendFrameTransParentToRcv_ex(record);
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(frame);
    }
}

std::vector<std::shared_ptr<SFrameWrapper>> CArmToRcvCardFrame::loadRcvCardParam_ex(
    const std::vector<SBoard>& boards) {
    std::vector<uint8_t> data(kLoadParamDataLen, 0);
    std::copy(std::begin(kLoadParamHead), std::end(kLoadParamHead), data.begin());
    data[kLoadParamSwitches] = 1;
    data[kLoadParamSwitches + 1] = 1;
    const CframeIntervalUs interval;
    std::vector<std::shared_ptr<SFrameWrapper>> out;
    const std::set<SBoard> wanted(boards.begin(), boards.end());
    for (CSubBoardSimulator* b : subBoardDirectory::boards(true)) {
        auto* io = dynamic_cast<CIOBoardSimluator*>(b);
        if (io == nullptr || wanted.count(b->getBoardKey()) == 0) {
            continue;
        }
        auto ports = io->getPortSimulators<CAbstractPortSimulator*>();
        std::set<SAllChipIdx> chips;
        for (auto* p : ports) {
            chips.insert(p->GetChipIdx());
        }
        for (auto* p : ports) {
            const auto body = packet(p->GetPortIdxToChip().getValue(), 1, data.data(), kLoadParamDataLen);
            for (SAllChipIdx chip : chips) {
                out.push_back(SendFrameTransParentToRcv_ex(
                    record(b->GetSlotToFPGA(), b->GetBoardType(), chip.getValue(), interval, 0, 0, body)));
            }
        }
    }
    return out;
}

void CArmToRcvCardFrame::sendToRcv(SGlobalPort port, SScreenGroupId group, const tagSSendToRcvHeader* header,
                                   const uint8_t* data, uint16_t len, CframeIntervalUs interval) {
    ISubBoardDirectory* dir = subBoardDirectory::get();
    if (port.getValue() != kAllPorts) {
        CDeviceSlotConfig* config = dir != nullptr ? dir->slotConfig() : nullptr;
        if (config == nullptr ||
            static_cast<int32_t>(port.getValue()) >= config->GetAllOutputBoardMaxNetportCnt()) {
            return;
        }
    }
    if (data == nullptr || len == 0 || len > kMaxRequest || header == nullptr) {
        return;
    }
    if (len > kMaxData) {
        ASSERT_PRINTF("len > kMaxData");
        spdlog::error("CArmToRcvCardFrame::sendToRcv len{}", len);
        return;
    }
    auto* back = subBoardDirectory::first<CBackBoardSimulator*>(true);
    if (back == nullptr) {
        return;
    }
    const uint8_t flags = header->flags & tagSSendToRcvHeader::kFlagGroupOnly;
    const uint8_t groupId = group.getValue();

    if (port.getValue() == kAllPorts &&
        (header->flags & tagSSendToRcvHeader::kFlagsBackBoard) == tagSSendToRcvHeader::kFlagsBackBoard) {
        auto body = packet(0x00FF, 0xFF03, data, len);
        for (uint8_t chip : back->getChipIdxToFpga(kRcvPacket, 0)) {
            SendFrameTransParentToRcv(
                record(kBackBoardFpgaSlot, ESubBoardID_BackBoard, chip, interval, flags, groupId, body));
        }
        return;
    }

    if (port.getValue() == kAllPorts) {
        std::vector<CSubBoardSimulator*> boards;
        if ((flags & tagSSendToRcvHeader::kFlagGroupOnly) != 0) {
            COutputGroupManger* groups = dir != nullptr ? dir->outputGroups() : nullptr;
            const auto og = groups != nullptr ? groups->getOutputGroup(group) : nullptr;
            if (og == nullptr) {
                return;
            }
            const auto keys = og->getOutputPort()->getOutputBoardKeys();
            const std::set<SBoard> wanted(keys.begin(), keys.end());
            for (CSubBoardSimulator* b : subBoardDirectory::boards(true)) {
                if (wanted.count(b->getBoardKey()) != 0) {
                    boards.push_back(b);
                }
            }
        } else {
            boards = subBoardDirectory::boards(true);
        }
        std::list<std::shared_ptr<SFrameWrapper>> wrappers;
        const auto body = packet(SFpgaChipPort::getMaxValue(), 0, data, len);
        for (CSubBoardSimulator* b : boards) {
            auto* card = dynamic_cast<CNetportOrFiberBoardSimulator*>(b);
            if (card == nullptr || !card->isBoardAvailable()) {
                continue;
            }
            for (SAllChipIdx chip : chipsWithLinkedPorts(*card)) {
                wrappers.push_back(
                    SendFrameTransParentToRcv_ex(record(card->GetSlotToFPGA(), card->GetBoardType(),
                                                        chip.getValue(), interval, flags, groupId, body)));
            }
        }
        // One parallel frame, so the cards get their packets side by side.
        CDataManager* dm = CCenterManager::getInstance().getDataManager();
        if (!wrappers.empty() && dm != nullptr) {
            dm->setOutputFrame(
                std::static_pointer_cast<COutputBaseFrame>(std::make_shared<COutputParallelFrame>(wrappers)));
        }
        return;
    }

    const auto [card, netport] =
        CNetportOrFiberBoardSimulator::findGlobalNetport(subBoardDirectory::boards(true), port, true);
    if (card == nullptr || netport == nullptr) {
        return;
    }
    SendFrameTransParentToRcv(record(card->GetSlot(), card->GetBoardType(), netport->GetChipIdx().getValue(),
                                     interval, flags, groupId,
                                     packet(netport->GetPortIdxToChip().getValue(), 1, data, len)));
}
