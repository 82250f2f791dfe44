#include "transport/DeviceChainIOTCPOld.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "transport/CreateSetInfo.h"

namespace {
constexpr int kSendTimeoutMs = 100;
constexpr int kReadTimeoutMs = 2;
constexpr int kGapUs = 6000;
constexpr int kStallMs = 300;
constexpr int kEmptyReadSleepUs = 5000;
constexpr uint32_t kDetectAnswerLength = 1024;
constexpr uint32_t kStatusAnswerLength = 5;
constexpr uint32_t kRelayTrailer = 5;
constexpr uint8_t kAckMark = 0xEF;
constexpr EnOperator kOpFibreDetect = 0x807B;
}  // namespace

CDeviceChainIOTCPOld::CDeviceChainIOTCPOld(unsigned int address, unsigned short port)
    : m_readBuffer(kBufferSize, 0) {
    m_socket.CreateTCPClient(address, CSocketPlatform::Htons(port));
    m_frameGapTimer->start();
}

uint32_t CDeviceChainIOTCPOld::FrameLength(EnOperator op, const uint8_t* header) {
    const uint32_t field = bytes::getBE16(header + 2);
    switch (op) {
        case 0x8000:
        case 0x8002:
            return kDetectAnswerLength;
        case 0x8095:
        case 0x8096:
            return kStatusAnswerLength;
        case 0xFF08:
        case 0xFF09:
        case 0xFF59:
        case 0xFF68:
            return field + kRelayTrailer;
        default:
            return field;
    }
}

bool CDeviceChainIOTCPOld::WriteRead(CSendCmdReceiveData* record) {
    if (record == nullptr) {
        return false;
    }
    if (m_socket.GetIPAddr() == 0) {
        record->SetRetHRESULT(linkresult::kNotConnected);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_linkLock);
    if (refuseEmpty(record)) {
        return false;
    }
    if (SendSocketData(record)) {
        ReadSocketData(record);
    }
    return false;
}

bool CDeviceChainIOTCPOld::SendSocketData(CSendCmdReceiveData* record) {
    const bool silent = m_lastActivity != 0 && GetTickCount64Ex() - m_lastActivity > kSendReconnectMs;
    if ((!m_socket.GetbConnected() || silent) && m_socket.ReConnect()) {
        touch();
    }
    if (!m_socket.GetbConnected()) {
        record->SetRetHRESULT(linkresult::kNotConnected);
        return false;
    }
    waitForGap(kGapUs);
    m_socket.SetSendTimeout(kSendTimeoutMs);
    const int sent = m_socket.Send(reinterpret_cast<const char*>(record->GetSendData()),
                                   static_cast<int>(record->GetSendDataLen()));
    if (sent > 0) {
        touch();
    }
    if (!storeSendOutcome(record, sent)) {
        return false;
    }
    if (record->HasRetData() || record->GetHasAnsFrame()) {
        m_exchangeTimer.start();
        m_timeOut = record->GetTimeOut();
        return true;
    }
    return false;
}

bool CDeviceChainIOTCPOld::readUpTo(uint32_t length) {
    auto& clock = platform::clock();
    length = std::min(length, kBufferSize);
    auto lastByte = clock.now();
    while (m_fill < length) {
        const int n = m_socket.Recv(reinterpret_cast<char*>(m_readBuffer.data() + m_fill),
                                    static_cast<int>(length - m_fill));
        if (n > 0) {
            m_fill += static_cast<uint32_t>(n);
            touch();
            lastByte = clock.now();
            continue;
        }
        clock.sleepFor(std::chrono::microseconds(kEmptyReadSleepUs));
        if (clock.now() - lastByte > std::chrono::milliseconds(kStallMs)) {
            return false;
        }
    }
    return true;
}

bool CDeviceChainIOTCPOld::AnalysisReadAckFrame(CSendCmdReceiveData* record) {
    if (record->GetOpType() == kOpFibreDetect && m_fill == record->GetAnsFrameLen() &&
        m_readBuffer[0] == kAckMark) {
        std::fill(m_readBuffer.begin(), m_readBuffer.end(), 0);
        m_fill = 0;
        return true;
    }
    return false;
}

bool CDeviceChainIOTCPOld::AnalysisReadDataProcessorS(CSendCmdReceiveData* record) {
    const bool finished = analyseS(record, m_readBuffer.data(), m_fill);
    record->SetRetHRESULT(finished ? linkresult::kOk : linkresult::kIncomplete);
    return finished;
}

void CDeviceChainIOTCPOld::ReadSocketData(CSendCmdReceiveData* record) {
    if (m_lastActivity != 0 && GetTickCount64Ex() - m_lastActivity > kReadReconnectMs &&
        m_socket.GetbConnected() && m_socket.ReConnect()) {
        touch();
    }
    if (!m_socket.GetbConnected()) {
        record->SetRetHRESULT(linkresult::kNotConnected);
        return;
    }
    m_socket.SetRecvTimeout(kReadTimeoutMs);
    std::fill(m_readBuffer.begin(), m_readBuffer.end(), 0);
    m_fill = 0;
    if (record->GetHasAnsFrame() && record->GetAnsFrameLen() > 0) {
        if (!readUpTo(record->GetAnsFrameLen())) {
            return;
        }
        m_exchangeTimer.start();
        AnalysisReadAckFrame(record);
    }
    if (!record->HasRetData()) {
        return;
    }
    while (m_exchangeTimer.GetCurTime() < static_cast<uint64_t>(m_timeOut) * 1000) {
        if (m_fill < kHeaderSize) {
            readUpTo(kHeaderSize);
            if (m_fill < kHeaderSize) {
                continue;
            }
        }
        const uint32_t length = FrameLength(record->GetOpType(), m_readBuffer.data());
        // A frame cut short is taken as it stands: these answers may be shorter than their slot.
        readUpTo(length);
        if (m_fill != 0) {
            m_exchangeTimer.start();
            SCheckData failed;
            if (!checksPass(record, m_readBuffer.data(), m_fill, failed)) {
                record->SetRetHRESULT(linkresult::kVerifyFailed);
                return;
            }
            if (AnalysisReadDataProcessorS(record)) {
                return;
            }
        }
        std::fill(m_readBuffer.begin(), m_readBuffer.end(), 0);
        m_fill = 0;
    }
    record->SetRetHRESULT(linkresult::kReadTimeout);
}
