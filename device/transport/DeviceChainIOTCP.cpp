#include "transport/DeviceChainIOTCP.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/LogCrossPlatform.h"
#include "transport/CreateSetInfo.h"

using namespace tcpmode;

namespace {
// An S-family player box of this type answers the detect request with a length field that leaves
// out the header.
constexpr uint8_t kBareLengthType = 0x68;
constexpr EnOperator kOpDetect = 0x8000;
}  // namespace

CStreamFrameReader MakeTcpFrameReader(bool vMode, const char* owner,
                                      const std::function<CSendCmdReceiveData*()>& pending) {
    const uint32_t header = vMode ? kVHeaderSize : kZHeaderSize;
    auto lengthOf = [vMode, header, pending](const uint8_t* p) -> uint32_t {
        const uint32_t field = bytes::getLE16(p + (vMode ? kVOffLength : kZOffLength));
        CSendCmdReceiveData* r = pending ? pending() : nullptr;
        if (r != nullptr && r->GetPrcSubClass() == PRC_SUBCLASS_PLAYBOX &&
            r->GetPrcType() == kBareLengthType && r->GetOpType() == kOpDetect) {
            return field + header;
        }
        return field;
    };
    auto heartbeat = [vMode](const uint8_t* p) {
        if (vMode) {
            return p[0] == kHeartbeatMark && p[1] == kHeartbeatMark &&
                   p[kVHeartbeatLengthByte] == kVHeartbeatLength;
        }
        return std::memcmp(p, kHeartbeatZ, sizeof(kHeartbeatZ)) == 0;
    };
    return CStreamFrameReader(header, lengthOf, heartbeat, owner);
}

CDeviceChainIOTCPBase::CDeviceChainIOTCPBase(uint32_t classMask, uint32_t address, uint16_t port,
                                             const char* name)
    : m_name(name),
      m_classMask(classMask),
      m_reader(MakeTcpFrameReader((classMask & kVClassBit) != 0, name, [this] { return m_pending; })) {
    // A link whose connect failed is still built; its first send tries again.
    m_socket.CreateTCPClient(address, CSocketPlatform::Htons(port));
}

void CDeviceChainIOTCPBase::startThreads(bool receiveFirst) {
    auto heartbeat = [this] {
        while (true) {
            std::unique_lock<std::mutex> lock(m_linkLock);
            if (platform::clock().waitFor(m_heartbeatCond, lock,
                                          std::chrono::milliseconds(kHeartbeatIntervalMs),
                                          [this] { return m_stop.load(); })) {
                return;
            }
            SendHeartbeatPack();
        }
    };
    auto receive = [this] {
        while (true) {
            std::unique_lock<std::mutex> lock(m_linkLock);
            if (platform::clock().waitFor(m_receiveCond, lock, std::chrono::microseconds(kReceivePollUs),
                                          [this] { return m_stop.load(); })) {
                return;
            }
            ReadSocketData();
        }
    };
    if (receiveFirst) {
        m_receiveThread = std::thread(receive);
        m_heartbeatThread = std::thread(heartbeat);
    } else {
        m_heartbeatThread = std::thread(heartbeat);
        m_receiveThread = std::thread(receive);
    }
    m_frameGapTimer->start();
}

void CDeviceChainIOTCPBase::stopThreads() {
    m_stop = true;
    {
        std::lock_guard<std::mutex> lock(m_linkLock);
        m_heartbeatCond.notify_all();
        m_receiveCond.notify_all();
    }
    std::this_thread::yield();
    if (m_heartbeatThread.joinable()) {
        m_heartbeatThread.join();
    }
    if (m_receiveThread.joinable()) {
        m_receiveThread.join();
    }
}

bool CDeviceChainIOTCPBase::silentTooLong(uint64_t last) const {
    return last != 0 && GetTickCount64Ex() - last > kSilenceReconnectMs;
}

bool CDeviceChainIOTCPBase::WriteRead(CSendCmdReceiveData* record) {
    if (record == nullptr || m_socket.GetIPAddr() == 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_linkLock);
    if (refuseEmpty(record)) {
        return false;
    }
    return SendSocketData(record);
}

bool CDeviceChainIOTCPBase::SetNotifyCallback(CThreadNotifyCallback* callback) {
    return takeExchange(callback);
}

void CDeviceChainIOTCPBase::CancelNotifyCallback() {
    releaseExchange();
}

int CDeviceChainIOTCPBase::sendRecordBytes(CSendCmdReceiveData* record, bool pauseBetweenPackets) {
    m_socket.SetSendTimeout(kSendTimeoutMs);
    if (!record->IsSendDataPacketized()) {
        return m_socket.Send(reinterpret_cast<const char*>(record->GetSendData()),
                             static_cast<int>(record->GetSendDataLen()));
    }
    int sent = 0;
    const int count = record->GetSendDataPacketizedCount();
    const bool playBox = record->GetPrcSubClass() == PRC_SUBCLASS_PLAYBOX;
    uint8_t packet[kMaxPacket];
    for (int i = 0; i < count; ++i) {
        uint32_t length = kMaxPacket;
        record->GetPacketizedSendDataData(i, packet, length);
        const int n = m_socket.Send(reinterpret_cast<const char*>(packet), static_cast<int>(length));
        if (n <= 0) {
            break;
        }
        sent += n;
        if (n != static_cast<int>(length)) {
            break;
        }
        if (pauseBetweenPackets) {
            platform::clock().sleepFor(std::chrono::milliseconds(playBox ? 20 : 6));
        }
    }
    return sent;
}

bool CDeviceChainIOTCPBase::sendAndAwait(CSendCmdReceiveData* record, bool pauseBetweenPackets) {
    const int sent = sendRecordBytes(record, pauseBetweenPackets);
    if (sent > 0) {
        touch();
    }
    if (!storeSendOutcome(record, sent) || !record->HasRetData()) {
        return false;
    }
    onRequestSent();
    m_pending = record;
    m_packetCounter = 0;
    m_exchangeTimer.start();
    m_timeOut = record->GetTimeOut();
    return true;
}

void CDeviceChainIOTCPBase::endExchange(uint32_t result) {
    if (m_pending != nullptr) {
        m_pending->SetRetHRESULT(result);
    }
    m_pending = nullptr;
    m_packetCounter = 0;
    NotifyRcvFinish();
}

void CDeviceChainIOTCPBase::NotifyRcvFinish() {
    wakeCaller();
}

uint32_t CDeviceChainIOTCPBase::sendHeartbeatOn(CSocketPlatform& socket) {
    if (!socket.GetbConnected()) {
        return linkresult::kFailed;
    }
    socket.SetSendTimeout(kHeartbeatSendTimeoutMs);
    const bool v = vMode();
    const int n =
        socket.Send(reinterpret_cast<const char*>(v ? kHeartbeatV : kHeartbeatZ),
                    v ? static_cast<int>(sizeof(kHeartbeatV)) : static_cast<int>(sizeof(kHeartbeatZ)));
    return n < 0 ? linkresult::kFailed : 0;
}

uint32_t CDeviceChainIOTCPBase::SendHeartbeatPack() {
    return sendHeartbeatOn(m_socket);
}

bool CDeviceChainIOTCPBase::AnalysisReadDataProcessorZ(CSendCmdReceiveData* record) {
    return analyseZ(record, m_reader.data(), m_reader.fill(), analysisOptions());
}

bool CDeviceChainIOTCPBase::AnalysisReadDataProcessorV(CSendCmdReceiveData* record) {
    return analyseV(record, m_reader.data(), m_reader.fill(), analysisOptions());
}

void CDeviceChainIOTCPBase::ReadSocketData() {
    beforeReceivePass();
    if (!m_socket.GetbConnected()) {
        if (m_pending != nullptr) {
            qrdlog(0, "%s::ReadSocketData: JhE_ConnectSocketError.", m_name);
            endExchange(linkresult::kNotConnected);
        }
        return;
    }
    m_socket.SetRecvTimeout(CStreamFrameReader::kReadTimeoutMs);
    while (!m_stop) {
        if (m_pending != nullptr && m_exchangeTimer.GetCurTime() >= static_cast<uint64_t>(m_timeOut) * 1000) {
            logReceiveTimeout();
            endExchange(linkresult::kReadTimeout);
            return;
        }
        const bool awaiting = m_pending != nullptr && m_pending->HasRetData();
        const auto r = m_reader.read(m_socket, [this] { touch(); });
        if (r == CStreamFrameReader::Result::Heartbeat) {
            return;
        }
        if (r == CStreamFrameReader::Result::Partial || r == CStreamFrameReader::Result::Dropped) {
            if (awaiting) {
                continue;
            }
            return;
        }
        if (!awaiting) {
            m_reader.clear();
            continue;
        }
        m_exchangeTimer.start();
        SCheckData failed;
        if (!checksPass(m_pending, m_reader.data(), m_reader.fill(), failed)) {
            qrdlog(0, "%s::ReadSocketData: JhE_READ_VERIFY_FAILED, m_readBuffer[%d]!=0x%02x.", m_name,
                   failed.pos, failed.value);
            m_reader.clear();
            endExchange(linkresult::kVerifyFailed);
            return;
        }
        bool finished = false;
        const uint32_t cls = m_pending->GetPrcClass();
        if (cls == PRC_CLASS_Z) {
            finished = AnalysisReadDataProcessorZ(m_pending);
        } else if (cls == PRC_CLASS_V) {
            finished = AnalysisReadDataProcessorV(m_pending);
        }
        m_reader.clear();
        if (finished) {
            endExchange(linkresult::kOk);
            return;
        }
    }
}

CDeviceChainIOTCP::CDeviceChainIOTCP(unsigned int classMask, unsigned int address, unsigned short port)
    : CDeviceChainIOTCPBase(classMask, address, port, "CDeviceChainIOTCP") {
    startThreads(false);
}

CDeviceChainIOTCP::~CDeviceChainIOTCP() {
    stopThreads();
}

CDeviceChainIO::AnalysisOptions CDeviceChainIOTCP::analysisOptions() const {
    AnalysisOptions o;
    o.tcp = true;
    return o;
}

void CDeviceChainIOTCP::logReceiveTimeout() {
    qrdlog(0, "CDeviceChainIOTCP::ReadSocketData: JhE_READ_TIMEOUT.");
}

void CDeviceChainIOTCP::beforeReceivePass() {
    if (silentTooLong(m_lastActivity) && m_socket.GetbConnected()) {
        m_socket.ReConnect();
    }
}

bool CDeviceChainIOTCP::SendSocketData(CSendCmdReceiveData* record) {
    if (!m_socket.GetbConnected() && !m_socket.ReConnect()) {
        return false;
    }
    int gap = kGapUs;
    if (record->IsSupportFrameIntervalTime() && record->GetFrameIntervalTime() >= 1) {
        gap = record->GetFrameIntervalTime();
    } else if (record->GetPrcSubClass() == PRC_SUBCLASS_PLAYBOX) {
        gap = kGapPlayBoxUs;
    }
    waitForGap(gap);
    return sendAndAwait(record, false);
}
