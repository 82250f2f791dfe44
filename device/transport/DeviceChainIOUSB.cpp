#include "transport/DeviceChainIOUSB.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/LogCrossPlatform.h"
#include "platform/TimerPlatform.h"
#include "transport/DeviceManager.h"

using namespace usblink;

namespace {
constexpr EnOperator kOpStatus = 0x807B;
constexpr uint32_t kCheckFailedS = 0xE0830034;
constexpr uint32_t kCheckFailed = 0xE0830035;
constexpr uint32_t kNotWritten = 0xE0830022;
constexpr uint32_t kIncomplete = 0xE0830030;
constexpr uint8_t kStatusLastByte = 0x38;
constexpr uint32_t kStatusOffMark = 4;
constexpr uint32_t kStatusOffFlags = 7;
constexpr uint8_t kZRelayMark = 0xEE;
constexpr uint32_t kTooShort = 0xE0830036;
constexpr EnOperator kOpCardDetect = 0x807E;
constexpr EnOperator kOpCardParam = 0x807F;
constexpr EnOperator kOpCounted64 = 0x808D;
constexpr EnOperator kOpNumbered = 0x808C;
constexpr EnOperator kOpUpstream = 0x80A0;
constexpr EnOperator kOpLongRead = 0xFF68;
constexpr uint32_t kCountedReadSize = 1152;
constexpr uint32_t kUpstreamReadSize = 1536;
constexpr uint32_t kUpstreamUsed = 1096;
constexpr uint32_t kNumberedReadSize = 1042;
constexpr int kMultiReadTimeoutMs = 100;
constexpr int kLongReadTimeoutMs = 500;
constexpr uint8_t kRelayStart = 0xEE;
constexpr uint8_t kRelayMarks[] = {0x11, 0x22, 0x33};
constexpr uint8_t kCodeCardDetect = 0x09;
constexpr uint8_t kCodeCardParam = 0x1E;
constexpr uint8_t kCounted808DMark = 0x8A;
constexpr uint8_t kUpstreamMark = 0xAB;
constexpr uint32_t kUpstreamHeader = 4;
constexpr uint32_t kUpstreamDataAt = 11;
// Positions of the relay head and its data in the S/Z and V answers.
constexpr uint32_t kSZMarksAt = 10, kSZCodeAt = 16, kSZLengthAt = 2;
constexpr uint32_t kVMarksAt = 15, kVCodeAt = 21, kVLengthAt = 3;
constexpr uint32_t kSZDetectDataAt = 19, kSZParamDataAt = 21;
constexpr uint32_t kVDetectDataAt = 24, kVParamDataAt = 26;
}  // namespace

void CDeviceChainIOUSB::readShape(EnOperator op, uint32_t& size, int& timeoutMs) {
    size = kPacketSize;
    timeoutMs = kReadTimeoutMs;
    // A card-parameter answer is rebuilt from one read like a card-detect answer, so it is read alike.
    if (op == kOpCardDetect || op == kOpCardParam || op == kOpCounted64) {
        size = kCountedReadSize;
        timeoutMs = kMultiReadTimeoutMs;
    } else if (op == kOpUpstream) {
        size = kUpstreamReadSize;
        timeoutMs = kMultiReadTimeoutMs;
    } else if (op == kOpNumbered) {
        size = kNumberedReadSize;
        timeoutMs = kMultiReadTimeoutMs;
    } else if (op == kOpLongRead) {
        timeoutMs = kLongReadTimeoutMs;
    }
}

// Only bytes this read received are copied; the frame is as long as what was copied.
void CDeviceChainIOUSB::reassemble(uint32_t readSize) {
    std::memset(m_reassemblyBuf, 0, sizeof(m_reassemblyBuf));
    m_nReassemblyLen = 0;
    const uint32_t count = m_readBuf[0];
    const uint32_t present = std::min(m_nReadLen, readSize);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t from = i * kPacketSize + kPacketHead;
        if (from >= present || i * kPacketData >= sizeof(m_reassemblyBuf)) {
            break;
        }
        const uint32_t take = std::min(
            {kPacketData, present - from, static_cast<uint32_t>(sizeof(m_reassemblyBuf)) - i * kPacketData});
        std::memcpy(m_reassemblyBuf + i * kPacketData, m_readBuf + from, take);
        m_nReassemblyLen = i * kPacketData + take;
    }
}

uint32_t CDeviceChainIOUSB::lengthWord(uint32_t at) const {
    if (at + 2 > sizeof(m_reassemblyBuf)) {
        return 0;
    }
    const uint32_t big = bytes::getBE16(m_reassemblyBuf + at);
    return big > m_nReassemblyLen ? bytes::getLE16(m_reassemblyBuf + at) : big;
}

bool CDeviceChainIOUSB::relayHeaderPasses(uint32_t marksAt, uint32_t codeAt, uint8_t code) {
    const bool pass = m_nReassemblyLen > codeAt && m_reassemblyBuf[0] == kRelayStart &&
                      std::memcmp(m_reassemblyBuf + marksAt, kRelayMarks, sizeof(kRelayMarks)) == 0 &&
                      m_reassemblyBuf[codeAt] == code;
    if (!pass) {
        m_nReassemblyLen = 0;
    }
    return pass;
}

bool CDeviceChainIOUSB::countedStep(CSendCmdReceiveData* record, int channel, uint32_t dataAt,
                                    uint32_t lengthAt) {
    int needed = 0;
    int length = 0;
    record->GetFrameCountLength(needed, length);
    if (length < 0 || lengthWord(lengthAt) < static_cast<uint32_t>(length) ||
        dataAt + static_cast<uint32_t>(length) > m_nReassemblyLen) {
        return finish(record, kTooShort);
    }
    record->AddReceiveBytes(m_reassemblyBuf + dataAt, static_cast<uint32_t>(length));
    std::memset(m_reassemblyBuf, 0, sizeof(m_reassemblyBuf));
    m_nReassemblyLen = 0;
    ++m_packetCounter;
    if (needed > 0) {
        CDeviceManager::getInstance()->SetCurrentProgressValue(channel,
                                                               static_cast<float>(m_packetCounter) / needed);
    }
    return m_packetCounter == static_cast<uint32_t>(needed);
}

// A receiving-card relay answer: its relay head, then one counted piece.
bool CDeviceChainIOUSB::cardRelay(CSendCmdReceiveData* record, bool detect, bool vFamily) {
    reassemble(kCountedReadSize);
    const uint8_t code = detect ? kCodeCardDetect : kCodeCardParam;
    if (!relayHeaderPasses(vFamily ? kVMarksAt : kSZMarksAt, vFamily ? kVCodeAt : kSZCodeAt, code)) {
        return false;
    }
    const uint32_t dataAt =
        vFamily ? (detect ? kVDetectDataAt : kVParamDataAt) : (detect ? kSZDetectDataAt : kSZParamDataAt);
    return countedStep(record, detect ? THREAD_FUNC_CALIBRATION_READ_BACK : THREAD_FUNC_UPGRADE, dataAt,
                       vFamily ? kVLengthAt : kSZLengthAt);
}

bool CDeviceChainIOUSB::counted808D(CSendCmdReceiveData* record, bool checkSecondByte) {
    reassemble(kCountedReadSize);
    if (m_reassemblyBuf[0] != kCounted808DMark || (checkSecondByte && m_reassemblyBuf[1] != 0) ||
        m_reassemblyBuf[6] != 0) {
        m_nReassemblyLen = 0;
        return false;
    }
    int needed = 0;
    int length = 0;
    record->GetFrameCountLength(needed, length);
    constexpr uint32_t kLengthAt = 12, kDataAt = 14;
    if (length < 0 || bytes::getLE16(m_reassemblyBuf + kLengthAt) < static_cast<uint32_t>(length) ||
        kDataAt + static_cast<uint32_t>(length) > m_nReassemblyLen) {
        return finish(record, kTooShort);
    }
    record->AddReceiveBytes(m_reassemblyBuf + kDataAt, static_cast<uint32_t>(length));
    m_nReassemblyLen = 0;
    ++m_packetCounter;
    if (needed > 0) {
        CDeviceManager::getInstance()->SetCurrentProgressValue(THREAD_FUNC_UPGRADE,
                                                               static_cast<float>(m_packetCounter) / needed);
    }
    return m_packetCounter == static_cast<uint32_t>(needed);
}

bool CDeviceChainIOUSB::numbered808C(CSendCmdReceiveData* record, uint32_t countAt, uint32_t lengthAt,
                                     uint32_t dataAt) {
    reassemble(kNumberedReadSize);
    if (!checkAgainst(record, m_reassemblyBuf, m_nReassemblyLen)) {
        return finish(record, kCheckFailed);
    }
    if (bytes::getLE16(m_reassemblyBuf + 2) != m_nReassemblyLen) {
        return finish(record, kTooShort);
    }
    if (m_reassemblyBuf[countAt + 1] >= m_reassemblyBuf[countAt]) {
        m_nReassemblyLen = 0;
        return false;
    }
    const uint32_t n = bytes::getLE16(m_reassemblyBuf + lengthAt);
    if (dataAt + n > m_nReassemblyLen) {
        return finish(record, kTooShort);
    }
    record->AddReceiveBytes(m_reassemblyBuf + dataAt, n);
    return true;
}

bool CDeviceChainIOUSB::upstream80A0(CSendCmdReceiveData* record) {
    reassemble(kUpstreamUsed);
    if (m_reassemblyBuf[0] != kUpstreamMark || m_reassemblyBuf[1] != 0) {
        m_nReassemblyLen = 0;
        finish(record, kCheckFailed);
        return false;
    }
    if (bytes::getLE16(m_reassemblyBuf + 2) != m_nReassemblyLen) {
        return finish(record, kTooShort);
    }
    const uint8_t count = m_reassemblyBuf[kUpstreamHeader];
    const uint8_t number = m_reassemblyBuf[kUpstreamHeader + 1];
    const uint8_t flags = m_reassemblyBuf[kUpstreamHeader + 2];
    if (count < number) {
        m_nReassemblyLen = 0;
        return false;
    }
    if ((flags & 0x01) == 0) {
        return true;
    }
    if (m_nReassemblyLen > kUpstreamDataAt) {
        record->AddReceiveBytes(m_reassemblyBuf + kUpstreamDataAt, m_nReassemblyLen - kUpstreamDataAt);
    }
    return number == count;
}

CDeviceChainIOUSB::CDeviceChainIOUSB(int kind, const wchar_t* /*path*/, int /*pathLength*/)
    : m_nUSBType(kind) {
    m_frameGapTimer->start();
    Open();
}

bool CDeviceChainIOUSB::Open() {
    if ((m_nUSBType & kKindSenderMask) != 0) {
        return m_usb.open(CUSBPlatform::kVendorId, CUSBPlatform::kSenderProductId);
    }
    if ((m_nUSBType & kKindProcessorMask) != 0) {
        return m_usb.open(CUSBPlatform::kVendorId, CUSBPlatform::kProcessorProductId);
    }
    return false;
}

bool CDeviceChainIOUSB::IsOpen() {
    return m_usb.GetbOpen();
}

bool CDeviceChainIOUSB::GetUSBPath(wchar_t* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return false;
    }
    std::memcpy(buffer, m_szUSBPath, std::min<size_t>(static_cast<size_t>(size), sizeof(m_szUSBPath)));
    return true;
}

bool CDeviceChainIOUSB::PackageSendData(const uint8_t* frame, int n, std::vector<uint8_t>& out) {
    if (frame == nullptr || n <= 0 || static_cast<uint32_t>(n) > kMaxFrame) {
        return false;
    }
    const uint32_t count = (static_cast<uint32_t>(n) + kPacketData - 1) / kPacketData;
    out.assign(static_cast<size_t>(n) + 2 * count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t take = std::min(kPacketData, static_cast<uint32_t>(n) - i * kPacketData);
        uint8_t* p = out.data() + i * kPacketSize;
        p[0] = static_cast<uint8_t>(count);
        p[1] = static_cast<uint8_t>(i + 1);
        std::memcpy(p + kPacketHead, frame + i * kPacketData, take);
    }
    return true;
}

bool CDeviceChainIOUSB::WriteRead(CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_linkLock);
    std::vector<std::vector<uint8_t>> frames;
    if (record->IsSendDataPacketized()) {
        for (int i = 0; i < record->GetSendDataPacketizedCount(); ++i) {
            uint8_t packet[kReadBufSize];
            uint32_t length = sizeof(packet);
            record->GetPacketizedSendDataData(i, packet, length);
            frames.emplace_back();
            if (!PackageSendData(packet, static_cast<int>(length), frames.back())) {
                return false;
            }
        }
    } else {
        frames.emplace_back();
        if (!PackageSendData(record->GetSendData(), static_cast<int>(record->GetSendDataLen()),
                             frames.back())) {
            if (record->GetSendDataLen() > kMaxFrame) {
                qrdlog(3,
                       "[CDeviceChainIOUSB] a frame of %u bytes does not fit the USB packet layer; refused.",
                       record->GetSendDataLen());
            }
            return false;
        }
    }
    for (auto& frame : frames) {
        int gap = kDefaultGapUs;
        if (record->IsSupportFrameIntervalTime()) {
            if (record->GetFrameIntervalTime() <= kDefaultGapUs) {
                gap = record->GetFrameIntervalTime();
            }
        } else if (frame.size() < m_nLastSendLen) {
            gap = kShorterFrameGapUs;
        }
        waitForGap(gap);
        m_nLastSendLen = static_cast<uint32_t>(frame.size());
        int sum = 0;
        for (int attempt = 0; attempt < kWriteAttempts && sum < static_cast<int>(frame.size()); ++attempt) {
            m_frameGapTimer->start();
            const int written = m_usb.send(frame.data(), static_cast<int>(frame.size()), kWriteTimeoutMs);
            // A failed write moved nothing: it counts 0, never -1.
            sum += std::max(written, 0);
        }
        if (sum != static_cast<int>(frame.size())) {
            record->SetRetHRESULT(kNotWritten);
            return false;
        }
        if (!record->HasRetData()) {
            record->SetRetHRESULT(0);
        }
    }
    m_usb.CancelWriteRead();
    if (!record->HasRetData()) {
        return false;
    }
    m_packetCounter = 0;
    m_resultStored = false;
    m_nReassemblyLen = 0;
    std::memset(m_reassemblyBuf, 0, sizeof(m_reassemblyBuf));
    uint32_t readSize = kPacketSize;
    int readTimeoutMs = kReadTimeoutMs;
    readShape(record->GetOpType(), readSize, readTimeoutMs);
    uint64_t idleStart = GetTickCount64Ex();
    bool finished = false;
    while (!finished && GetTickCount64Ex() - idleStart <= record->GetTimeOut()) {
        std::memset(m_readBuf, 0, sizeof(m_readBuf));
        const int n = m_usb.recv(m_readBuf, static_cast<int>(readSize), readTimeoutMs);
        if (n < 1) {
            continue;
        }
        m_nReadLen = static_cast<uint32_t>(n);
        idleStart = GetTickCount64Ex();
        switch (record->GetPrcClass()) {
            case 1:
                finished = AnalysisReadDataProcessorS(record);
                break;
            case 2:
                finished = AnalysisReadDataProcessorZ(record);
                break;
            case 4:
                finished = AnalysisReadDataProcessorV(record);
                break;
            default:
                break;
        }
    }
    m_usb.CancelWriteRead();
    if (m_resultStored) {
        record->SetRetHRESULT(m_storedResult);
        return false;
    }
    int needed = 0;
    int length = 0;
    record->GetFrameCountLength(needed, length);
    if (m_packetCounter != 0 && m_packetCounter != static_cast<uint32_t>(needed)) {
        record->SetRetHRESULT(kIncomplete);
    } else {
        record->SetRetHRESULT(IsOpen() && record->GetAllReceiveDataLen() != 0 ? 0 : kIncomplete);
    }
    return false;
}

bool CDeviceChainIOUSB::finish(CSendCmdReceiveData* /*record*/, uint32_t result) {
    m_storedResult = result;
    m_resultStored = true;
    return true;
}

bool CDeviceChainIOUSB::checkAgainst(CSendCmdReceiveData* record, const uint8_t* bytes, uint32_t length) {
    SCheckData failedAt;
    return checksPass(record, bytes, length, failedAt);
}

void CDeviceChainIOUSB::addPayload(CSendCmdReceiveData* record) {
    // Only the bytes of this read after its packet head are payload.
    if (m_nReadLen > kPacketHead) {
        record->AddReceiveBytes(m_readBuf + kPacketHead, std::min(m_nReadLen - kPacketHead, kMaxAdd));
    }
}

bool CDeviceChainIOUSB::wholeAnswerCheck(CSendCmdReceiveData* record) {
    std::vector<uint8_t> all(record->GetAllReceiveDataLen());
    record->GetAllReceiveData(all.data(), static_cast<int>(all.size()));
    return checkAgainst(record, all.data(), static_cast<uint32_t>(all.size()));
}

bool CDeviceChainIOUSB::genericPacket(CSendCmdReceiveData* record, uint32_t mismatch) {
    if (m_readBuf[0] >= m_readBuf[1]) {
        addPayload(record);
    }
    if (m_readBuf[0] == m_readBuf[1]) {
        if (!wholeAnswerCheck(record)) {
            return finish(record, mismatch);
        }
        return true;
    }
    return false;
}

bool CDeviceChainIOUSB::statusRead(CSendCmdReceiveData* record, uint32_t mismatch, bool vBits) {
    if (!checkAgainst(record, m_readBuf, m_nReadLen)) {
        return finish(record, mismatch);
    }
    record->AddReceiveBytes(m_readBuf, std::min(m_nReadLen, kMaxAdd));
    const uint8_t flags = m_readBuf[kStatusOffFlags];
    if (vBits) {
        return (flags & 0x02) != 0 && (flags & 0x01) == 0;
    }
    return m_readBuf[kStatusOffMark] == kStatusLastByte && (flags & 0x01) == 0;
}

bool CDeviceChainIOUSB::AnalysisReadDataProcessorS(CSendCmdReceiveData* record) {
    const EnOperator op = record->GetOpType();
    if (op == kOpCardDetect || op == kOpCardParam) {
        return cardRelay(record, op == kOpCardDetect, false);
    }
    if (op == kOpCounted64) {
        return counted808D(record, true);
    }
    if (op == kOpNumbered) {
        return numbered808C(record, 5, 15, 17);
    }
    if (op >= 0xFE00 && op <= 0xFFFF && m_readBuf[0] == 1 && m_readBuf[1] == 1) {
        if (!checkAgainst(record, m_readBuf + kPacketHead, m_nReadLen - kPacketHead)) {
            return finish(record, kCheckFailedS);
        }
        addPayload(record);
        return true;
    }
    if (op == kOpStatus) {
        if (m_readBuf[0] == 1 && m_readBuf[1] == 1) {
            return false;
        }
        return statusRead(record, kCheckFailedS, false);
    }
    if (m_nReadLen < 3) {
        return false;
    }
    return genericPacket(record, kCheckFailed);
}

bool CDeviceChainIOUSB::AnalysisReadDataProcessorZ(CSendCmdReceiveData* record) {
    const EnOperator op = record->GetOpType();
    if (op == kOpCardDetect || op == kOpCardParam) {
        return cardRelay(record, op == kOpCardDetect, false);
    }
    if (op == kOpCounted64) {
        return counted808D(record, false);
    }
    if (op == kOpNumbered) {
        return numbered808C(record, 6, 16, 18);
    }
    if (op == kOpUpstream) {
        return upstream80A0(record);
    }
    if (record->GetOpType() == kOpStatus) {
        return statusRead(record, kCheckFailed, false);
    }
    if (m_readBuf[0] == kZRelayMark) {
        return false;
    }
    return genericPacket(record, kCheckFailed);
}

bool CDeviceChainIOUSB::AnalysisReadDataProcessorV(CSendCmdReceiveData* record) {
    const EnOperator op = record->GetOpType();
    if (op == kOpCardDetect || op == kOpCardParam) {
        return cardRelay(record, op == kOpCardDetect, true);
    }
    if (record->GetOpType() == kOpStatus) {
        return statusRead(record, kCheckFailed, true);
    }
    if (m_readBuf[0] >= m_readBuf[1]) {
        addPayload(record);
    }
    if (m_readBuf[0] != m_readBuf[1]) {
        return false;
    }
    if (!wholeAnswerCheck(record)) {
        finish(record, kCheckFailed);
    }
    return vFrameRule(record);
}

bool CDeviceChainIOUSB::vFrameRule(CSendCmdReceiveData* record) {
    using namespace vanswer;
    std::vector<uint8_t> all(record->GetAllReceiveDataLen());
    record->GetAllReceiveData(all.data(), static_cast<int>(all.size()));
    if (all.size() < kHeaderSize) {
        return true;
    }
    const uint16_t command = bytes::getLE16(all.data());
    if (command == kSingle) {
        const uint32_t length = bytes::getLE16(all.data() + kOffLength);
        record->ClearReceiveData();
        // Only the bytes received are read, whatever the length word says.
        if (length > kHeaderSize) {
            record->AddReceiveBytes(
                all.data() + kHeaderSize,
                std::min<uint32_t>(length - kHeaderSize, static_cast<uint32_t>(all.size()) - kHeaderSize));
        }
        return true;
    }
    if (command == kMultiPacket) {
        if (all.size() < kF9HeaderSize) {
            return false;
        }
        const uint16_t count = bytes::getLE16(all.data() + kF9OffCount);
        ++m_packetCounter;
        if (m_packetCounter != count) {
            return false;
        }
        record->ClearReceiveData();
        size_t at = 0;
        for (uint16_t k = 0; k < count && at + kF9HeaderSize <= all.size(); ++k) {
            const uint16_t index = bytes::getLE16(all.data() + at + kF9OffIndex);
            const uint32_t field = bytes::getLE16(all.data() + at + kOffLength);
            at += kF9HeaderSize;
            if (index == k && field >= kF9HeaderSize) {
                const size_t take = std::min<size_t>(field - kF9HeaderSize, all.size() - at);
                record->AddReceiveBytes(all.data() + at, static_cast<uint32_t>(take));
                at += take;
            } else if (index != count) {
                qrdlog(3, "Detect answer 0xf9: packet index error.");
            }
        }
        m_packetCounter = 0;
        return true;
    }
    return true;
}
