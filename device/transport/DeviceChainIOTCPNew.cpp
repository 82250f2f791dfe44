#include "transport/DeviceChainIOTCPNew.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/LogCrossPlatform.h"
#include "transport/DeviceManager.h"

using namespace tcpmode;

namespace {
// One count for all links of this class: receiving-card detection progress.
std::atomic<uint32_t> rcvFrameCount{0};
constexpr const char* kAssembly = "[CDeviceChainIOTCPNew::AnalysisActiveUploadDataProcessorV]";
constexpr const char* kUploadPass = "[CDeviceChainIOTCPNew::ReadSocketDataByAutoUploadClient]";
}  // namespace

CDeviceChainIOTCPNew::CDeviceChainIOTCPNew(unsigned int classMask, unsigned int address, unsigned short port)
    : CDeviceChainIOTCPBase(classMask, address, port, "CDeviceChainIOTCPNew"),
      m_address(address),
      m_port(port) {
    startThreads(true);
}

CDeviceChainIOTCPNew::~CDeviceChainIOTCPNew() {
    UnInit();
    UnInitAutoUpload();
}

void CDeviceChainIOTCPNew::UnInit() {
    stopThreads();
}

void CDeviceChainIOTCPNew::UnInitAutoUpload() {
    m_enabled = false;
    std::this_thread::yield();
    closeUploadChannel();
}

CDeviceChainIO::AnalysisOptions CDeviceChainIOTCPNew::analysisOptions() const {
    AnalysisOptions o;
    o.tcp = true;
    o.pushedMultiPacket = true;
    return o;
}

void CDeviceChainIOTCPNew::onCardDetectFrame(bool finished) {
    auto* manager = CDeviceManager::getInstance();
    if (finished) {
        manager->SetCurrentProgressValue(THREAD_FUNC_RECEIVING_CARD_DETECT, 1.0f);
        return;
    }
    if (m_requestSent.exchange(false)) {
        rcvFrameCount = 0;
    }
    uint32_t count = rcvFrameCount.load();
    if (count < kCardDetectFrames) {
        count = ++rcvFrameCount;
    }
    manager->SetCurrentProgressValue(THREAD_FUNC_RECEIVING_CARD_DETECT,
                                     static_cast<float>(count) / static_cast<float>(kCardDetectFrames));
}

void CDeviceChainIOTCPNew::NotifyRcvFinish() {
    m_pending = nullptr;
    m_packetCounter = 0;
    CDeviceChainIOTCPBase::NotifyRcvFinish();
}

bool CDeviceChainIOTCPNew::SendSocketData(CSendCmdReceiveData* record) {
    if (record == nullptr || !m_socket.GetbConnected()) {
        return false;
    }
    int gap = kGapUs;
    if (record->GetPrcSubClass() == PRC_SUBCLASS_PLAYBOX) {
        gap = kGapPlayBoxUs;
    } else if (record->IsSupportFrameIntervalTime()) {
        gap = record->GetFrameIntervalTime();
    }
    waitForGap(gap);
    return sendAndAwait(record, true);
}

void CDeviceChainIOTCPNew::SetConnectObject(CSendCmdReceiveData& record) {
    std::lock_guard<std::mutex> lock(m_linkLock);
    const uint32_t length = record.GetSendDataLen();
    if (length == 0) {
        return;
    }
    SendSocketData(&record);
    // The connect frame is sent, never awaited.
    if (m_pending == &record) {
        m_pending = nullptr;
    }
    if (!record.IsSendDataPacketized()) {
        m_connectFrame.reSet(record.GetSendData(), length, length);
    }
}

uint32_t CDeviceChainIOTCPNew::SendHeartbeatPack() {
    if (silentTooLong(m_lastActivity) && m_socket.GetbConnected()) {
        if (!m_socket.ReConnect()) {
            qrdlog(0, "[CDeviceChainIOTCPNew::SendHeartbeatPack] TCP reconnect.");
            return linkresult::kFailed;
        }
        // The processor forgets who we are with the connection: the connect frame goes first.
        if (m_connectFrame.bValid()) {
            m_socket.SetSendTimeout(kSendTimeoutMs);
            if (m_socket.Send(reinterpret_cast<const char*>(m_connectFrame.data),
                              static_cast<int>(m_connectFrame.length)) > 0) {
                m_frameGapTimer->start();
                touch();
            }
        }
    }
    return sendHeartbeatOn(m_socket);
}

uint32_t CDeviceChainIOTCPNew::EnableDataActiveUpdate(CSendCmdReceiveData& record,
                                                      ActiveUpdateFunction& function) {
    if (m_stop) {
        return 0;
    }
    qrdlog(0, "[CDeviceChainIOTCPNew::EnableDataActiveUpdate] enable data active update.");
    if (m_enabled) {
        qrdlog(0, "[CDeviceChainIOTCPNew::EnableDataActiveUpdate] data active update is already enable.");
        return 0;
    }
    m_enabled = true;
    m_uploadReader =
        std::make_unique<CStreamFrameReader>(MakeTcpFrameReader(vMode(), "CDeviceChainIOTCPNew upload"));
    m_uploadLastActivity = 0;
    uint32_t result = 0;
    if (!m_uploadSocket.CreateTCPClient(m_address, CSocketPlatform::Htons(m_port))) {
        qrdlog(0, "[CDeviceChainIOTCPNew::EnableDataActiveUpdate] CreateTCPClient failed.");
        result = linkresult::kFailed;
    } else {
        m_function = function;
        m_uploadReceiveThread = std::thread([this] {
            while (true) {
                std::unique_lock<std::mutex> lock(m_uploadLock);
                if (platform::clock().waitFor(m_uploadReceiveCond, lock,
                                              std::chrono::microseconds(kReceivePollUs),
                                              [this] { return !m_enabled.load(); })) {
                    qrdlog(0, "CDeviceChainIOTCPNew::ReceiveThreadPrcByAutoUpload exit.");
                    return;
                }
                ReadSocketDataByAutoUploadClient();
            }
        });
        m_uploadHeartbeatThread = std::thread([this] {
            while (true) {
                std::unique_lock<std::mutex> lock(m_uploadLock);
                if (platform::clock().waitFor(m_uploadHeartbeatCond, lock,
                                              std::chrono::milliseconds(kHeartbeatIntervalMs),
                                              [this] { return !m_enabled.load(); })) {
                    qrdlog(0, "CDeviceChainIOTCPNew::SendThreadPrcByAutoUpload exit.");
                    return;
                }
                SendHeartbeatPackByAutoUploadClient();
            }
        });
        const uint32_t length = record.GetSendDataLen();
        if (!m_subscriptionFrame.reSet(record.GetSendData(), length, length)) {
            qrdlog(0, "[CDeviceChainIOTCPNew::EnableDataActiveUpdate] reSet failed.");
            result = linkresult::kFailed;
        } else {
            std::lock_guard<std::mutex> lock(m_uploadLock);
            result = SendAutoUploadFrame(record);
            if (static_cast<int32_t>(result) < 0) {
                qrdlog(0, "[CDeviceChainIOTCPNew::EnableDataActiveUpdate] SendAutoUploadFrame failed.");
            }
        }
    }
    if (static_cast<int32_t>(result) < 0) {
        m_enabled = false;
        closeUploadChannel();
    }
    return result;
}

void CDeviceChainIOTCPNew::closeUploadChannel() {
    {
        std::lock_guard<std::mutex> lock(m_uploadLock);
        m_uploadHeartbeatCond.notify_all();
        m_uploadReceiveCond.notify_all();
    }
    if (m_uploadHeartbeatThread.joinable()) {
        m_uploadHeartbeatThread.join();
    }
    if (m_uploadReceiveThread.joinable()) {
        m_uploadReceiveThread.join();
    }
    m_uploadSocket.Close();
    m_uploadReader.reset();
}

void CDeviceChainIOTCPNew::DisableDataActiveUpdate() {
    qrdlog(0, "[CDeviceChainIOTCPNew::DisableDataActiveUpdate] disable data active update.");
    if (!m_enabled) {
        qrdlog(0, "[CDeviceChainIOTCPNew::DisableDataActiveUpdate] data active update is already disable.");
        return;
    }
    m_enabled = false;
    closeUploadChannel();
}

uint32_t CDeviceChainIOTCPNew::SendAutoUploadFrame(CSendCmdReceiveData& record) {
    if (!m_uploadSocket.GetbConnected()) {
        m_uploadSocket.ReConnect();
        if (!m_uploadSocket.GetbConnected()) {
            return linkresult::kNotConnected;
        }
    }
    if (!m_subscriptionFrame.bValid()) {
        return linkresult::kFailed;
    }
    m_uploadSocket.SetSendTimeout(kSendTimeoutMs);
    const int sent = m_uploadSocket.Send(reinterpret_cast<const char*>(m_subscriptionFrame.data),
                                         static_cast<int>(m_subscriptionFrame.length));
    if (sent > 0 && static_cast<uint32_t>(sent) == record.GetSendDataLen()) {
        m_uploadLastActivity = GetTickCount64Ex();
        record.SetRetHRESULT(linkresult::kOk);
    } else if (sent <= 0) {
        record.SetRetHRESULT(IsOpen() ? linkresult::kSendFailedOpen : linkresult::kSendFailedClosed);
    } else {
        m_uploadLastActivity = GetTickCount64Ex();
        record.SetRetHRESULT(linkresult::kPartSent);
    }
    return 0;
}

uint32_t CDeviceChainIOTCPNew::SendHeartbeatPackByAutoUploadClient() {
    if (silentTooLong(m_uploadLastActivity) && m_uploadSocket.GetbConnected()) {
        if (!m_uploadSocket.ReConnect()) {
            return linkresult::kNotConnected;
        }
        if (m_subscriptionFrame.bValid()) {
            m_uploadSocket.SetSendTimeout(kSendTimeoutMs);
            m_uploadSocket.Send(reinterpret_cast<const char*>(m_subscriptionFrame.data),
                                static_cast<int>(m_subscriptionFrame.length));
        }
        m_uploadLastActivity = GetTickCount64Ex();
    }
    return sendHeartbeatOn(m_uploadSocket);
}

void CDeviceChainIOTCPNew::resetAssemblyForTest() {
    m_expectedPacketIndex = 0;
    m_update.reset();
    m_pendingBlocks.clear();
}

void CDeviceChainIOTCPNew::ReadSocketDataByAutoUploadClient() {
    if (m_stop || !m_uploadSocket.GetbConnected() || m_uploadReader == nullptr) {
        return;
    }
    m_uploadSocket.SetRecvTimeout(CStreamFrameReader::kReadTimeoutMs);
    resetAssemblyForTest();
    auto& clock = platform::clock();
    bool framesSeen = false;
    auto lastFrame = clock.now();
    auto onBytes = [&] {
        m_uploadLastActivity = GetTickCount64Ex();
        framesSeen = true;
        lastFrame = clock.now();
    };
    while (m_enabled && !m_stop) {
        const auto r = m_uploadReader->read(m_uploadSocket, onBytes);
        if (r == CStreamFrameReader::Result::Heartbeat) {
            framesSeen = false;
            continue;
        }
        if (r == CStreamFrameReader::Result::Frame) {
            if (vMode() && AnalysisActiveUploadDataProcessorV()) {
                m_uploadReader->clear();
                CDeviceSet* set = CDeviceManager::getInstance()->GetCurDeviceSet();
                const unsigned int address =
                    (set != nullptr && set->GetPrcSetCnntType() == CNNT_TCP_STAR) ? GetIPAddr() : 0;
                if (m_function) {
                    m_function(address, m_update);
                }
                return;
            }
            m_uploadReader->clear();
            continue;
        }
        if (r == CStreamFrameReader::Result::Partial && !framesSeen) {
            return;
        }
        if (clock.now() - lastFrame > std::chrono::milliseconds(kUploadFrameGapMs)) {
            qrdlog(3, "%s receive multiple frame timeout.", kUploadPass);
            return;
        }
    }
}

void CDeviceChainIOTCPNew::setUploadFrameForTest(const uint8_t* frame, uint32_t length) {
    m_testFrame.assign(frame, frame + length);
}

void CDeviceChainIOTCPNew::dropBatch(const char* why) {
    qrdlog(3, "%s %s", kAssembly, why);
    m_pendingBlocks.clear();
    m_expectedPacketIndex = 0;
}

bool CDeviceChainIOTCPNew::AnalysisActiveUploadDataProcessorV() {
    using namespace pushframe;
    const uint8_t* p = nullptr;
    uint32_t fill = 0;
    if (!m_testFrame.empty()) {
        p = m_testFrame.data();
        fill = static_cast<uint32_t>(m_testFrame.size());
    } else if (m_uploadReader != nullptr) {
        p = m_uploadReader->data();
        fill = m_uploadReader->fill();
    }
    if (p == nullptr || fill < vanswer::kHeaderSize) {
        return false;
    }
    if (bytes::getLE16(p) != kCommand || p[kOffFlag] != kFlag || fill < kHeaderSize) {
        return false;
    }
    const uint8_t source = p[kOffSource];
    const uint16_t updateId = bytes::getLE16(p + kOffUpdateId);
    const uint16_t instructionId = bytes::getLE16(p + kOffInstructionId);
    const uint32_t batchLength = bytes::getLE32(p + kOffBatchLength);
    const uint16_t packetCount = bytes::getLE16(p + kOffPacketCount);
    const uint16_t packetIndex = bytes::getLE16(p + kOffPacketIndex);
    if (m_update.bIdentityKnown) {
        if (source != m_update.dataSourceObject) {
            qrdlog(3,
                   "%s data source object is different(updateId=0x%04x, dataSourceObject=0x%02x, "
                   "dataSourceObjectWant=0x%02x).",
                   kAssembly, updateId, source, m_update.dataSourceObject);
            return false;
        }
        if (updateId != m_update.updateId) {
            qrdlog(3, "%s update id is different(updateId=0x%04x, updateIdWant=0x%04x).", kAssembly, updateId,
                   m_update.updateId);
            return false;
        }
        if (instructionId != m_update.instructionId) {
            qrdlog(3,
                   "%s instruction id is different(updateId=0x%04x, instructionId=0x%04x, "
                   "instructionIdWant=0x%04x).",
                   kAssembly, updateId, instructionId, m_update.instructionId);
            return false;
        }
    } else {
        m_update.dataSourceObject = source;
        m_update.updateId = updateId;
        m_update.instructionId = instructionId;
        m_update.bIdentityKnown = true;
    }
    if (packetIndex != m_expectedPacketIndex) {
        qrdlog(3, "%s packet index error(updateId=0x%04x, packetIndex=0x%04x, packetIndexWant=0x%04x).",
               kAssembly, updateId, packetIndex, m_expectedPacketIndex);
        return false;
    }
    const uint8_t* blockBytes = p + kHeaderSize;
    uint32_t left = fill - kHeaderSize;
    auto blockLength = [](const SAutoDeleteBuffer& b) { return bytes::getLE16(b.data + kBlockOffLength); };
    // Completes the last pending block (its header first, when that was split too).
    if (!m_pendingBlocks.empty()) {
        SAutoDeleteBuffer& last = m_pendingBlocks.back();
        if (last.length < kBlockHeaderSize) {
            const uint32_t n = std::min(kBlockHeaderSize - last.length, left);
            last.append(blockBytes, n);
            blockBytes += n;
            left -= n;
            if (last.length == kBlockHeaderSize && blockLength(last) < kBlockHeaderSize) {
                dropBatch("blockHeader.len == 0.");
                return false;
            }
        }
        if (last.length >= kBlockHeaderSize && last.length < blockLength(last)) {
            const uint32_t n = std::min<uint32_t>(blockLength(last) - last.length, left);
            last.append(blockBytes, n);
            blockBytes += n;
            left -= n;
        }
    }
    while (left > 0) {
        SAutoDeleteBuffer block;
        if (left < kBlockHeaderSize) {
            block.append(blockBytes, left);
            m_pendingBlocks.push_back(std::move(block));
            left = 0;
            break;
        }
        const uint16_t length = bytes::getLE16(blockBytes + kBlockOffLength);
        // A block shorter than its own header would never advance the cutting.
        if (length < kBlockHeaderSize) {
            dropBatch("blockHeader.len == 0.");
            return false;
        }
        const uint32_t n = std::min<uint32_t>(length, left);
        block.append(blockBytes, n);
        m_pendingBlocks.push_back(std::move(block));
        blockBytes += n;
        left -= n;
    }
    ++m_expectedPacketIndex;
    if (m_expectedPacketIndex < packetCount) {
        return false;
    }
    m_expectedPacketIndex = 0;
    uint64_t sum = static_cast<uint64_t>(packetCount) * kHeaderSize;
    for (const auto& b : m_pendingBlocks) {
        sum += b.length;
    }
    if (sum != batchLength) {
        m_pendingBlocks.clear();
        return false;
    }
    for (auto& b : m_pendingBlocks) {
        m_update.blocks.push_back(std::move(b));
    }
    m_pendingBlocks.clear();
    return (p[kOffEnd] & kEndBit) != 0;
}
