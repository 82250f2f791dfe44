#include "core/vprotocal/fta_frame/CFpgaToArmFrame0a.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/ByteOrder.h"

namespace {

constexpr ExecutionPriority kDeviceDataPriority = 0;
constexpr size_t kRecordTypeOffset = 8;
constexpr size_t kRecordSlotOffset = 2;
constexpr size_t kRecordChipOffset = 9;

uint8_t byteAt(const SFrameWrapper& f, size_t off) {
    return off < f.bufferSize ? f.data[off] : 0;
}

uint16_t le16At(const SFrameWrapper& f, size_t off) {
    return off + 2 <= f.bufferSize ? bytes::getLE16(f.data.get() + off) : 0;
}

}  // namespace

CFpgaToArmFrame0a::CFpgaToArmFrame0a(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {
    AttachReceiver(CDeviceSimulator::getInstance().getDeviceSimulatorHelper(), kDeviceDataPriority);
}

CFpgaToArmFrame0a::CFpgaToArmFrame0a(std::string className, IFrame0AUpdate* receiver)
    : CFpgaToArmBaseFrame(std::move(className)) {
    AttachReceiver(receiver, kDeviceDataPriority);
}

bool CFpgaToArmFrame0a::isFrameValid(const std::shared_ptr<SFrameWrapper>& frame) {
    const SFrameWrapper& f = *frame;
    if (f.bufferSize < kHeaderSize) {
        spdlog::error("Fpga Frame len too short, len = {}", f.bufferSize);
        return false;
    }
    const size_t sumDataLen = le16At(f, kSumDataLenOffset);
    if (sumDataLen == 0 || sumDataLen > kMaxSumDataLen) {
        spdlog::error("Fpga Frame len over, len = {}, slot=0x{:2x}, chipIdx={}", sumDataLen,
                      le16At(f, kSlotOffset), byteAt(f, kChipIdxOffset));
        return false;
    }
    // The records must fill the record area exactly, and every byte looked at must have arrived.
    size_t analysed = 0;
    size_t count = 0;
    while (analysed < sumDataLen) {
        const size_t at = kHeaderSize + analysed;
        if (at + 2 > f.bufferSize) {
            spdlog::error(
                "Fpga Frame each board len error, record beyond the packet, sumDataLen={} analysed={}",
                sumDataLen, analysed);
            return false;
        }
        const size_t len = le16At(f, at);
        if (len > kMaxRecordLen) {
            spdlog::error("Fpga Frame each board len over, len = {}\n", len);
            return false;
        }
        // A record shorter than its own common part would be read past its end by the board models.
        if (len < kMinRecordLen || len > sumDataLen - analysed || at + len > f.bufferSize) {
            spdlog::error(
                "Fpga Frame each board len error, boardInfoCnt={}, commoninfo [len = {}, boardType=0x{:x}, "
                "slot=0x{:2x}, chipIdx={} ], sumDataLen={} analysed={}\n",
                count, len, byteAt(f, at + kRecordTypeOffset), le16At(f, at + kRecordSlotOffset),
                byteAt(f, at + kRecordChipOffset), sumDataLen, analysed);
            return false;
        }
        analysed += len;
        ++count;
    }
    return true;
}

std::shared_ptr<SFrameWrapper> CFpgaToArmFrame0a::get0aFrameHeader(
    const std::shared_ptr<SFrameWrapper>& frame) {
    auto copy = std::make_shared<SFrameWrapper>();
    copy->interface = frame->interface;
    copy->channelType = frame->channelType;
    copy->ctlType = frame->ctlType;
    copy->time = frame->time;
    copy->tm = frame->tm;
    copy->interval = frame->interval;
    copy->previousInterval = frame->previousInterval;
    copy->boardType = frame->boardType;
    copy->slot = frame->slot;
    copy->unsharedBandwithChipIdx = frame->unsharedBandwithChipIdx;
    const size_t n = std::min<size_t>(kHeaderSize, frame->bufferSize);
    uint8_t* d = copy->allocate(kHeaderSize);
    std::copy(frame->data.get(), frame->data.get() + n, d);
    d[kSumDataLenOffset] = 0;
    d[kSumDataLenOffset + 1] = 0;
    return copy;
}

void CFpgaToArmFrame0a::setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) {
    if (!frame || !frame->data) {
        return;
    }
    if (frame->bufferSize < kMinPacketBytes) {
        spdlog::error("bufferSize error, fw->bufferSize = {}\n", frame->bufferSize);
        return;
    }
    if (!isFrameValid(frame)) {
        spdlog::error("0a Frame Error slot{} board{}", le16At(*frame, kFirstRecordSlotOffset),
                      byteAt(*frame, kFirstRecordTypeOffset));
        frame = get0aFrameHeader(frame);
    }
    holdPacket(frame);
    m_frame = frame;
}

void CFpgaToArmFrame0a::holdPacket(const std::shared_ptr<SFrameWrapper>& frame) {
    SFrameWrapperDataInfo& info = m_channels[frame->channelType];
    const uint8_t count = byteAt(*frame, kPacketCountOffset);
    const uint8_t index = byteAt(*frame, kPacketIndexOffset);
    // A channel holds the packets of one report at most: a report that can never complete, or a
    // new report that starts while an older one is still open, must not pile packets up.
    if (count == 0) {
        spdlog::error("0a packet count 0 on channel {}, {} held packets dropped",
                      static_cast<int>(frame->channelType), info.frames.size());
        info.frames.clear();
        info.complete = false;
        return;
    }
    if (index == 0 && !info.frames.empty()) {
        spdlog::error("0a report restarted on channel {}, {} held packets dropped",
                      static_cast<int>(frame->channelType), info.frames.size());
        info.frames.clear();
        info.complete = false;
    }
    if (info.frames.size() + 1 >= kMaxHeldPackets) {
        spdlog::error("0a channel {} holds {} packets without a complete report, all dropped",
                      static_cast<int>(frame->channelType), info.frames.size() + 1);
        info.frames.clear();
        info.complete = false;
        return;
    }
    info.frames.push_back(frame);
}

bool CFpgaToArmFrame0a::isComplete() {
    bool any = false;
    for (auto& [channel, info] : m_channels) {
        if (info.frames.empty()) {
            info.complete = false;
            continue;
        }
        const SFrameWrapper& last = *info.frames.back();
        const uint8_t count = byteAt(last, kPacketCountOffset);
        const uint8_t index = byteAt(last, kPacketIndexOffset);
        if (static_cast<unsigned>(index) + 1 != count) {
            continue;
        }
        bool inOrder = info.frames.size() == count;
        for (size_t i = 0; inOrder && i < info.frames.size(); ++i) {
            inOrder = byteAt(*info.frames[i], kPacketIndexOffset) == i;
        }
        if (inOrder) {
            info.complete = true;
        } else {
            info.frames.clear();
            info.complete = false;
        }
        any = any || info.complete;
    }
    return any;
}

FrameList CFpgaToArmFrame0a::process() {
    for (auto& [channel, info] : m_channels) {
        if (!info.complete) {
            continue;
        }
        auto frames = std::move(info.frames);
        info.frames.clear();
        info.complete = false;
        notifyDataChanged(frames);
    }
    return {};
}

void CFpgaToArmFrame0a::notifyDataChanged(const std::vector<std::shared_ptr<SFrameWrapper>>& frames) {
    notifyReceivers([&frames](IFrame0AUpdate* receiver) {
        if (receiver != nullptr) {
            receiver->Frame0AUpdateData(frames);
        }
    });
}

REGISTER_CLASS_BY_NAME(CFpgaToArmFrame0a);
