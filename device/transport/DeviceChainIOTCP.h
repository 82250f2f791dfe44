#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>

#include "platform/SocketPlatform.h"
#include "transport/DeviceChainIO.h"
#include "transport/StreamFrameReader.h"

// Frame modes of the TCP links: class-mask bit of value 4 selects V mode.
namespace tcpmode {
constexpr uint32_t kVClassBit = 4;
constexpr uint32_t kZHeaderSize = 4;
constexpr uint32_t kVHeaderSize = 8;
constexpr uint8_t kHeartbeatZ[] = {0x99, 0x99, 0x04, 0x00};
constexpr uint8_t kHeartbeatV[] = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t kHeartbeatMark = 0x99;
constexpr uint32_t kVHeartbeatLengthByte = 3;
constexpr uint8_t kVHeartbeatLength = 0x08;
constexpr uint32_t kZOffLength = 2;
constexpr uint32_t kVOffLength = 3;

constexpr int kHeartbeatIntervalMs = 1000;
constexpr int kReceivePollUs = 3000;
constexpr uint64_t kSilenceReconnectMs = 3000;
constexpr int kSendTimeoutMs = 100;
constexpr int kHeartbeatSendTimeoutMs = 20;
constexpr int kGapUs = 6000;
constexpr int kGapPlayBoxUs = 20000;
constexpr uint32_t kDefaultTimeOutMs = 500;
constexpr uint32_t kMaxPacket = 2048;
}  // namespace tcpmode

// What the two threaded TCP links share: the socket, the heartbeat and receive threads, the request
// path and the cutting of answer frames.
class CDeviceChainIOTCPBase : public CDeviceChainIO {
  public:
    unsigned int GetIPAddr() override { return static_cast<unsigned int>(m_socket.GetIPAddr()); }
    unsigned short GetTargetPort() override { return CSocketPlatform::Ntohs(m_socket.GetTargetPort()); }
    bool IsOpen() override { return m_socket.GetbInit() && m_socket.GetbConnected(); }
    bool WriteRead(CSendCmdReceiveData* record) override;
    bool SetNotifyCallback(CThreadNotifyCallback* callback) override;
    void CancelNotifyCallback() override;
    bool AnalysisReadDataProcessorZ(CSendCmdReceiveData* record) override;
    bool AnalysisReadDataProcessorV(CSendCmdReceiveData* record) override;

    virtual uint32_t SendHeartbeatPack();
    void ReadSocketData();
    bool vMode() const { return (m_classMask & tcpmode::kVClassBit) != 0; }

  protected:
    CDeviceChainIOTCPBase(uint32_t classMask, uint32_t address, uint16_t port, const char* name);
    void startThreads(bool receiveFirst);
    void stopThreads();

    // The send step of the link kind, called with the link lock held.
    virtual bool SendSocketData(CSendCmdReceiveData* record) = 0;
    virtual void beforeReceivePass() {}
    virtual AnalysisOptions analysisOptions() const = 0;
    virtual void logReceiveTimeout() {}
    void endExchange(uint32_t result);
    virtual void NotifyRcvFinish();
    // Sends the record whole; true when its answer is now awaited (the record becomes pending).
    bool sendAndAwait(CSendCmdReceiveData* record, bool pauseBetweenPackets);
    virtual void onRequestSent() {}
    // Sends the record's bytes (every packet of a split request); the bytes that went out.
    int sendRecordBytes(CSendCmdReceiveData* record, bool pauseBetweenPackets);
    uint32_t sendHeartbeatOn(CSocketPlatform& socket);
    void touch() { m_lastActivity = GetTickCount64Ex(); }
    bool silentTooLong(uint64_t last) const;

    const char* m_name;
    uint32_t m_classMask;
    CSocketPlatform m_socket;
    std::atomic<uint64_t> m_lastActivity{0};
    CSendCmdReceiveData* m_pending = nullptr;
    uint32_t m_timeOut = tcpmode::kDefaultTimeOutMs;
    MicrosecondTimer m_exchangeTimer;
    CStreamFrameReader m_reader;
    std::atomic<bool> m_stop{false};
    std::condition_variable m_heartbeatCond;
    std::condition_variable m_receiveCond;
    std::thread m_heartbeatThread;
    std::thread m_receiveThread;
};

// The link to a processor over one TCP connection.
class CDeviceChainIOTCP : public CDeviceChainIOTCPBase {
  public:
    CDeviceChainIOTCP(unsigned int classMask, unsigned int address, unsigned short port);
    ~CDeviceChainIOTCP() override;

  protected:
    bool SendSocketData(CSendCmdReceiveData* record) override;
    void beforeReceivePass() override;
    AnalysisOptions analysisOptions() const override;
    void logReceiveTimeout() override;
};

// Makes the frame cutter of a TCP link for its mode.
CStreamFrameReader MakeTcpFrameReader(bool vMode, const char* owner,
                                      const std::function<CSendCmdReceiveData*()>& pending = {});
