#include "transport/DeviceChainIO.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/LogCrossPlatform.h"
#include "transport/DeviceManager.h"

namespace {

constexpr EnOperator kOpFibreDetect = 0x807B;
constexpr EnOperator kOpCardDetectAllPorts = 0x807C;
constexpr EnOperator kOpCalibrationReadBack = 0x807E;
constexpr EnOperator kOpCountedRead64 = 0x807F;
constexpr EnOperator kOpCountedRead8080 = 0x8080;
constexpr EnOperator kOpCountedRead8081 = 0x8081;
constexpr EnOperator kOpProgramReadBack = 0x808D;
constexpr EnOperator kOpWebInfo = 0x80D6;

constexpr uint8_t kRelayMark = 0xEE;
constexpr uint8_t kZRelayKind = 0x38;
constexpr uint32_t kRelayOffKind = 4;
constexpr uint32_t kRelayOffMore = 7;
constexpr uint8_t kBitMore = 0x01;
constexpr uint8_t kBitUdpAnswer = 0x02;
constexpr uint32_t kCardDetectOffAddress = 15;
constexpr uint8_t kCardDetectAddress[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x08};
constexpr uint32_t kCardDetectOffMore = 22;

constexpr uint32_t kCountedOffV = 24;
constexpr uint32_t kCountedOffZ = 19;
constexpr uint32_t kCountedOffProgram = 14;

constexpr uint32_t kWebOffTotal = 20;
constexpr uint32_t kWebOffOffset = 24;
constexpr uint32_t kWebOffChunk = 28;
constexpr uint32_t kWebOffData = 32;
constexpr uint32_t kWebChunk = 1024;
constexpr uint32_t kWebTrailer = 4;

constexpr uint32_t kPcapOff807E = 15;
constexpr uint32_t kPcapOff807F = 17;

}  // namespace

void CExchangeLock::lock() {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_cond.wait(lk, [this] { return !m_held; });
    m_held = true;
}

void CExchangeLock::unlock() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_held = false;
    m_cond.notify_one();
}

bool CExchangeLock::held() {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_held;
}

CDeviceChainIO::CDeviceChainIO() : m_frameGapTimer(std::make_unique<MicrosecondTimer>()) {}

CDeviceChainIO::~CDeviceChainIO() {
    if (m_exchangeLock.held()) {
        m_exchangeLock.unlock();
    }
}

bool CDeviceChainIO::takeExchange(CThreadNotifyCallback* callback) {
    m_exchangeLock.lock();
    std::lock_guard<std::mutex> lock(m_linkLock);
    if (m_callback == nullptr) {
        m_callback = callback;
        return true;
    }
    return false;
}

void CDeviceChainIO::releaseExchange() {
    {
        std::lock_guard<std::mutex> lock(m_linkLock);
        m_callback = nullptr;
    }
    m_exchangeLock.unlock();
}

void CDeviceChainIO::wakeCaller() {
    if (m_callback != nullptr) {
        m_callback->ThreadNotifyCallback();
    }
}

bool CDeviceChainIO::storeSendOutcome(CSendCmdReceiveData* record, int sent) {
    if (sent <= 0) {
        record->SetRetHRESULT(IsOpen() ? linkresult::kSendFailedOpen : linkresult::kSendFailedClosed);
        return false;
    }
    m_frameGapTimer->start();
    if (static_cast<uint32_t>(sent) != record->GetSendDataLen()) {
        record->SetRetHRESULT(linkresult::kPartSent);
        return false;
    }
    if (!record->HasRetData()) {
        record->SetRetHRESULT(linkresult::kOk);
    }
    return true;
}

bool CDeviceChainIO::refuseEmpty(CSendCmdReceiveData* record) {
    if (record->GetSendDataLen() != 0) {
        return false;
    }
    record->SetRetHRESULT(linkresult::kNothingToSend);
    return true;
}

void CDeviceChainIO::waitForGap(int gapUs) {
    if (gapUs <= 0) {
        return;
    }
    while (static_cast<int32_t>(m_frameGapTimer->GetCurTime()) <= gapUs) {
        std::this_thread::yield();
    }
}

bool CDeviceChainIO::CompareLess(CDeviceChainIO* a, CDeviceChainIO* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return a->GetIPAddr() < b->GetIPAddr();
}

bool CDeviceChainIO::checksPass(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length,
                                SCheckData& failedAt) {
    std::vector<SCheckData*> checks;
    record->GetCheckDatas(checks);
    for (const SCheckData* c : checks) {
        // A check beyond the bytes received cannot hold.
        if (c->pos >= length || frame[c->pos] != c->value) {
            failedAt = *c;
            return false;
        }
    }
    return true;
}

bool CDeviceChainIO::analyseCounted(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length,
                                    uint32_t from, int channel) {
    int expected = 0;
    int perFrame = 0;
    record->GetFrameCountLength(expected, perFrame);
    if (perFrame < 0 || from + static_cast<uint32_t>(perFrame) > length) {
        qrdlog(3, "[CDeviceChainIO] counted answer frame of %u bytes is shorter than its piece; dropped.",
               length);
        return false;
    }
    record->AddReceiveBytes(frame + from, static_cast<uint32_t>(perFrame));
    const int received = record->GetReceiveFrameCount();
    m_packetCounter = static_cast<uint32_t>(received);
    if (expected > 0) {
        CDeviceManager::getInstance()->SetCurrentProgressValue(channel,
                                                               static_cast<float>(received) / expected);
    }
    return received == expected;
}

bool CDeviceChainIO::analyseV(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length,
                              const AnalysisOptions& o) {
    using namespace vanswer;
    const EnOperator op = record->GetOpType();
    if (op == kOpFibreDetect) {
        if (length <= kRelayOffMore || frame[0] != kRelayMark) {
            return false;
        }
        const uint8_t b = frame[kRelayOffMore];
        const bool more =
            o.udp ? (b & (kBitMore | kBitUdpAnswer)) == (kBitMore | kBitUdpAnswer) : (b & kBitMore);
        const bool last = o.udp ? (b & (kBitMore | kBitUdpAnswer)) == kBitUdpAnswer : !(b & kBitMore);
        if (more) {
            record->AddReceiveBytes(frame, length);
            return false;
        }
        return last;
    }
    if (op == kOpCalibrationReadBack) {
        return analyseCounted(record, frame, length, kCountedOffV, THREAD_FUNC_CALIBRATION_READ_BACK);
    }
    if (op == kOpProgramReadBack) {
        return analyseCounted(record, frame, length, kCountedOffProgram, THREAD_FUNC_UPGRADE);
    }
    if (o.tcp && op == kOpWebInfo) {
        if (length < kWebOffData) {
            return false;
        }
        const uint32_t total = bytes::getLE32(frame + kWebOffTotal);
        const uint64_t offset = bytes::getLE32(frame + kWebOffOffset);
        const uint32_t chunk = bytes::getLE32(frame + kWebOffChunk);
        const uint64_t end = offset + chunk;
        uint32_t n = std::min(kWebChunk, chunk);
        const bool lastChunk = end == total;
        if (end > total) {
            return false;
        }
        if (lastChunk) {
            n += kWebTrailer;
        }
        if (kWebOffData + n > length) {
            qrdlog(3, "[CDeviceChainIO] web information chunk of %u bytes is beyond the frame; dropped.", n);
            return false;
        }
        record->AddReceiveBytes(frame + kWebOffData, n);
        return lastChunk;
    }
    if (o.tcp && op == kOpCardDetectAllPorts) {
        if (length <= kRelayOffMore || frame[0] != kRelayMark) {
            return false;
        }
        const bool cardFrame =
            length > kCardDetectOffMore &&
            std::memcmp(frame + kCardDetectOffAddress, kCardDetectAddress, sizeof(kCardDetectAddress)) == 0 &&
            (frame[kCardDetectOffMore] & kBitMore);
        if (cardFrame) {
            record->AddReceiveBytes(frame, length);
            onCardDetectFrame(false);
            return false;
        }
        if (!(frame[kRelayOffMore] & kBitMore)) {
            onCardDetectFrame(true);
            return true;
        }
        return false;
    }
    if (length < kHeaderSize) {
        return false;
    }
    const uint16_t command = bytes::getLE16(frame);
    const uint32_t field = bytes::getLE16(frame + kOffLength);
    if (command == kSingle) {
        if (field < kHeaderSize || field > length) {
            qrdlog(3, "[CDeviceChainIO] answer length %u does not fit the %u bytes received; dropped.", field,
                   length);
            return false;
        }
        record->AddReceiveBytes(frame + kHeaderSize, field - kHeaderSize);
        return true;
    }
    if (command == kMultiPacket || (o.pushedMultiPacket && command == kMultiPacketPushed)) {
        if (length < kF9HeaderSize) {
            return false;
        }
        if (field < kF9HeaderSize || field > length) {
            qrdlog(3, "[CDeviceChainIO] answer packet length %u does not fit the %u bytes received; dropped.",
                   field, length);
            return false;
        }
        const uint32_t total = bytes::getLE32(frame + kF9OffTotal);
        const uint16_t count = bytes::getLE16(frame + kF9OffCount);
        const uint16_t index = bytes::getLE16(frame + kF9OffIndex);
        if (index != m_packetCounter) {
            qrdlog(3, "Detect answer 0xf9: packet index error.");
            return false;
        }
        record->AddReceiveBytes(frame + kF9HeaderSize, field - kF9HeaderSize);
        ++m_packetCounter;
        if (m_packetCounter >= count) {
            m_packetCounter = 0;
            return static_cast<uint64_t>(total) ==
                   static_cast<uint64_t>(count) * kF9HeaderSize + record->GetAllReceiveDataLen();
        }
        return false;
    }
    record->AddReceiveBytes(frame, length);
    return true;
}

bool CDeviceChainIO::analyseCountedOrWhole(CSendCmdReceiveData* record, const uint8_t* frame,
                                           uint32_t length) {
    const EnOperator op = record->GetOpType();
    if (op == kOpCalibrationReadBack) {
        return analyseCounted(record, frame, length, kCountedOffZ, THREAD_FUNC_CALIBRATION_READ_BACK);
    }
    if (op == kOpProgramReadBack) {
        return analyseCounted(record, frame, length, kCountedOffProgram, THREAD_FUNC_UPGRADE);
    }
    record->AddReceiveBytes(frame, length);
    return true;
}

bool CDeviceChainIO::analyseZ(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length,
                              const AnalysisOptions& o) {
    const EnOperator op = record->GetOpType();
    if (op == kOpFibreDetect) {
        if (length <= kRelayOffMore || frame[0] != kRelayMark || frame[kRelayOffKind] != kZRelayKind) {
            return false;
        }
        if (frame[kRelayOffMore] & kBitMore) {
            record->AddReceiveBytes(frame, length);
            return false;
        }
        if (o.udp) {
            record->AddReceiveBytes(frame, length);
        }
        return true;
    }
    return analyseCountedOrWhole(record, frame, length);
}

bool CDeviceChainIO::analyseS(CSendCmdReceiveData* record, const uint8_t* frame, uint32_t length) {
    const EnOperator op = record->GetOpType();
    if (op == kOpFibreDetect) {
        if (length <= kRelayOffMore || frame[0] != kRelayMark || frame[kRelayOffKind] != kZRelayKind) {
            return false;
        }
        record->AddReceiveBytes(frame, length);
        return !(frame[kRelayOffMore] & kBitMore);
    }
    return analyseCountedOrWhole(record, frame, length);
}

void CDeviceChainIOPcap::SetCaptured(const uint8_t* data, uint32_t length) {
    m_capturedLength = std::min(length, kCaptureSize);
    if (data != nullptr && m_capturedLength > 0) {
        std::memcpy(m_captured, data, m_capturedLength);
    }
}

bool CDeviceChainIOPcap::AnalysisReadDataNetCard(CSendCmdReceiveData* record) {
    if (record == nullptr || m_capturedLength == 0) {
        return false;
    }
    const EnOperator op = record->GetOpType();
    int expected = 0;
    int perFrame = 0;
    record->GetFrameCountLength(expected, perFrame);
    SCheckData failed;
    auto counted = [&](uint32_t from, int channel) {
        if (perFrame < 0 || from + static_cast<uint32_t>(perFrame) > m_capturedLength) {
            return false;
        }
        record->AddReceiveBytes(m_captured + from, static_cast<uint32_t>(perFrame));
        const int received = record->GetReceiveFrameCount();
        if (expected > 0) {
            CDeviceManager::getInstance()->SetCurrentProgressValue(channel,
                                                                   static_cast<float>(received) / expected);
        }
        if (received == expected) {
            record->SetRetHRESULT(linkresult::kOk);
            return true;
        }
        return false;
    };
    switch (op) {
        case kOpFibreDetect:
        case kOpProgramReadBack:
            return true;
        case kOpCalibrationReadBack:
            return counted(kPcapOff807E, THREAD_FUNC_CALIBRATION_READ_BACK);
        case kOpCountedRead64:
            return counted(kPcapOff807F, THREAD_FUNC_UPGRADE);
        case kOpCountedRead8080:
            if (!checksPass(record, m_captured, m_capturedLength, failed)) {
                return false;
            }
            return counted(0, THREAD_FUNC_CALIBRATION_READ_BACK);
        case kOpCountedRead8081: {
            if (!checksPass(record, m_captured, m_capturedLength, failed) || perFrame <= 0) {
                return false;
            }
            std::vector<uint8_t> piece(static_cast<size_t>(perFrame), 0);
            std::memcpy(piece.data(), m_captured,
                        std::min<uint32_t>(m_capturedLength, static_cast<uint32_t>(perFrame)));
            record->AddReceiveBytes(piece.data(), static_cast<uint32_t>(perFrame));
            record->SetRetHRESULT(linkresult::kOk);
            return false;
        }
        default:
            if (!checksPass(record, m_captured, m_capturedLength, failed)) {
                record->SetToDefault();
            } else {
                record->SetRetHRESULT(linkresult::kOk);
                record->AddReceiveBytes(m_captured,
                                        std::min<uint32_t>(m_capturedLength, SReceiveData::kCapacity));
            }
            return true;
    }
}
