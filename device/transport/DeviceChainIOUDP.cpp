#include "transport/DeviceChainIOUDP.h"

#include <chrono>
#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/LogCrossPlatform.h"
#include "transport/CreateSetInfo.h"

namespace {
constexpr EnOperator kOpDetect = 0x8000;
constexpr EnOperator kOpFibreDetect = 0x807B;
constexpr EnOperator kOpFunctionCardRelay = 0x807D;
constexpr EnOperator kOpSenderLayout = 0x8069;
constexpr uint8_t kSDetectSignature[] = {0x13, 0x35, 0x57, 0x79, 0x14, 0x25, 0x36, 0x47};
constexpr uint32_t kSDetectSignatureOffset = 4;
}  // namespace

CDeviceChainIOUDP::CDeviceChainIOUDP(unsigned int address, unsigned short port) : m_buffer(kBufferSize, 0) {
    m_socket.CreateUDPClient(address, CSocketPlatform::Htons(port), 0, 0);
    m_socket.SetRecvBufSize(kRecvBufferBytes);
    m_frameGapTimer->start();
    m_worker = std::thread([this] { SendRcvThreadPrc(); });
}

CDeviceChainIOUDP::~CDeviceChainIOUDP() {
    m_stop = true;
    {
        std::lock_guard<std::mutex> lock(m_linkLock);
        m_cond.notify_all();
    }
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

bool CDeviceChainIOUDP::SetNotifyCallback(CThreadNotifyCallback* callback) {
    return takeExchange(callback);
}

void CDeviceChainIOUDP::CancelNotifyCallback() {
    releaseExchange();
}

int CDeviceChainIOUDP::receiveFromTarget(uint8_t* buffer, int size) {
    while (true) {
        sockaddr_in sender{};
        const int n = m_socket.RecvFrom(reinterpret_cast<char*>(buffer), size, sender);
        if (n < 0) {
            return n;
        }
        // Only the processor this link talks to may answer it.
        if (sender.sin_addr.s_addr == static_cast<in_addr_t>(m_socket.GetIPAddr()) &&
            sender.sin_port == m_socket.GetTargetPort()) {
            return n;
        }
        qrdlog(3, "[CDeviceChainIOUDP] datagram from %s:%u ignored.",
               CSocketPlatform::Inet_ntoa(sender.sin_addr.s_addr),
               static_cast<unsigned>(CSocketPlatform::Ntohs(sender.sin_port)));
    }
}

bool CDeviceChainIOUDP::WriteRead(CSendCmdReceiveData* record) {
    if (record == nullptr || m_socket.GetIPAddr() == 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_linkLock);
    if (refuseEmpty(record)) {
        return false;
    }
    m_pending = record;
    m_socket.SetBlock(false);
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    // Left-overs of an earlier exchange must not be taken for this answer.
    while (m_socket.RecvFrom(reinterpret_cast<char*>(m_buffer.data()), static_cast<int>(kBufferSize)) > 0) {
    }
    m_cond.notify_all();
    return true;
}

void CDeviceChainIOUDP::SendRcvThreadPrc() {
    while (!m_stop) {
        std::unique_lock<std::mutex> lock(m_linkLock);
        m_cond.wait(lock,
                    [this] { return m_stop.load() || (m_callback != nullptr && m_pending != nullptr); });
        if (!m_stop) {
            SendReadSocketData();
        }
    }
}

void CDeviceChainIOUDP::NotifySendRcvFinish() {
    wakeCaller();
}

void CDeviceChainIOUDP::endExchange(uint32_t result) {
    if (m_pending != nullptr) {
        m_pending->SetRetHRESULT(result);
    }
    m_pending = nullptr;
    m_packetCounter = 0;
    NotifySendRcvFinish();
}

uint32_t CDeviceChainIOUDP::frameLengthOf(CSendCmdReceiveData* record, uint32_t lastDatagram) const {
    const uint8_t* p = m_buffer.data();
    switch (record->GetPrcClass()) {
        case PRC_CLASS_S:
            if (record->GetOpType() == kOpDetect &&
                std::memcmp(p + kSDetectSignatureOffset, kSDetectSignature, sizeof(kSDetectSignature)) == 0) {
                return bytes::getLE16(p + 2);
            }
            if (record->GetOpType() == kOpFibreDetect) {
                return bytes::getBE16(p + 2);
            }
            return lastDatagram;
        case PRC_CLASS_Z:
            return bytes::getLE16(p + 2);
        case PRC_CLASS_V:
            return bytes::getLE16(p + 3);
        default:
            return lastDatagram;
    }
}

void CDeviceChainIOUDP::SendReadSocketData() {
    CSendCmdReceiveData* record = m_pending;
    if (record == nullptr) {
        NotifySendRcvFinish();
        return;
    }
    if (m_socket.GetIPAddr() == 0) {
        endExchange(linkresult::kSendFailedOpen);
        return;
    }
    waitForGap(kGapUs);
    m_socket.SetSendTimeout(kSendTimeoutMs);
    const int total = static_cast<int>(record->GetSendDataLen());
    int sent = 0;
    if (record->IsSendDataPacketized()) {
        std::vector<uint8_t> packet(kBufferSize);
        for (int i = 0; i < record->GetSendDataPacketizedCount(); ++i) {
            uint32_t n = kBufferSize;
            record->GetPacketizedSendDataData(i, packet.data(), n);
            const int s = m_socket.SendTo(reinterpret_cast<const char*>(packet.data()), static_cast<int>(n));
            if (s <= 0) {
                break;
            }
            sent += s;
        }
    } else {
        sent = m_socket.SendTo(reinterpret_cast<const char*>(record->GetSendData()), total);
    }
    if (sent > 0) {
        m_frameGapTimer->start();
    }
    if (!record->HasRetData()) {
        if (IsOpen() && sent == total) {
            record->SetRetHRESULT(linkresult::kOk);
        }
        endExchange(record->GetRetHRESULT());
        return;
    }
    if (record->GetOpType() == kOpSenderLayout) {
        endExchange(linkresult::kOk);
        return;
    }
    auto& clock = platform::clock();
    auto start = clock.now();
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    uint32_t collected = 0;
    bool timedOut = false;
    m_socket.SetBlock(false);
    while (true) {
        if (clock.now() - start >= std::chrono::milliseconds(record->GetTimeOut())) {
            timedOut = true;
            break;
        }
        const int n =
            receiveFromTarget(m_buffer.data() + collected, static_cast<int>(kBufferSize - collected));
        if (n <= 0) {
            clock.sleepFor(std::chrono::microseconds(kPollSleepUs));
            continue;
        }
        start = clock.now();
        if (m_buffer[0] == kAckMark) {
            if (record->GetOpType() == kOpFunctionCardRelay) {
                break;
            }
            continue;
        }
        collected += static_cast<uint32_t>(n);
        m_frameLength = static_cast<uint16_t>(frameLengthOf(record, static_cast<uint32_t>(n)));
        if (collected < m_frameLength && collected < kBufferSize) {
            continue;
        }
        // The analysis sees the frame as far as it was received, never beyond.
        m_frameLength = std::min(m_frameLength, collected);
        SCheckData failed;
        if (!checksPass(record, m_buffer.data(), m_frameLength, failed)) {
            endExchange(linkresult::kVerifyFailed);
            return;
        }
        collected = 0;
        bool finished = false;
        switch (record->GetPrcClass()) {
            case PRC_CLASS_S:
                finished = AnalysisReadDataProcessorS(record);
                break;
            case PRC_CLASS_Z:
                finished = AnalysisReadDataProcessorZ(record);
                break;
            case PRC_CLASS_V:
                finished = AnalysisReadDataProcessorV(record);
                break;
            default:
                break;
        }
        if (finished) {
            break;
        }
    }
    uint32_t result = linkresult::kOk;
    if (record->GetOpType() != kOpFunctionCardRelay && (timedOut || record->GetAllReceiveDataLen() == 0)) {
        result = linkresult::kIncomplete;
    }
    endExchange(result);
}

bool CDeviceChainIOUDP::AnalysisReadDataProcessorS(CSendCmdReceiveData* record) {
    return analyseS(record, m_buffer.data(), m_frameLength);
}

bool CDeviceChainIOUDP::AnalysisReadDataProcessorZ(CSendCmdReceiveData* record) {
    AnalysisOptions o;
    o.udp = true;
    return analyseZ(record, m_buffer.data(), m_frameLength, o);
}

bool CDeviceChainIOUDP::AnalysisReadDataProcessorV(CSendCmdReceiveData* record) {
    AnalysisOptions o;
    o.udp = true;
    return analyseV(record, m_buffer.data(), m_frameLength, o);
}
