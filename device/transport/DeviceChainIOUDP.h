#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/SocketPlatform.h"
#include "transport/DeviceChainIO.h"

// The link to a processor over UDP: one worker sends each request and collects the answer.
class CDeviceChainIOUDP : public CDeviceChainIO {
  public:
    static constexpr int kRecvBufferBytes = 131072;
    static constexpr uint32_t kBufferSize = 65536;
    static constexpr int kGapUs = 6000;
    static constexpr int kSendTimeoutMs = 10;
    static constexpr int kPollSleepUs = 2000;
    static constexpr uint8_t kAckMark = 0xEF;

    CDeviceChainIOUDP(unsigned int address, unsigned short port);
    ~CDeviceChainIOUDP() override;

    unsigned int GetIPAddr() override { return static_cast<unsigned int>(m_socket.GetIPAddr()); }
    unsigned short GetTargetPort() override { return CSocketPlatform::Ntohs(m_socket.GetTargetPort()); }
    bool IsOpen() override { return m_socket.GetbConnected(); }
    bool WriteRead(CSendCmdReceiveData* record) override;
    bool SetNotifyCallback(CThreadNotifyCallback* callback) override;
    void CancelNotifyCallback() override;
    bool AnalysisReadDataProcessorS(CSendCmdReceiveData* record) override;
    bool AnalysisReadDataProcessorZ(CSendCmdReceiveData* record) override;
    bool AnalysisReadDataProcessorV(CSendCmdReceiveData* record) override;

  private:
    void SendRcvThreadPrc();
    void SendReadSocketData();
    void NotifySendRcvFinish();
    void endExchange(uint32_t result);
    // One datagram from the target into `buffer`; datagrams of any other sender are dropped.
    int receiveFromTarget(uint8_t* buffer, int size);
    uint32_t frameLengthOf(CSendCmdReceiveData* record, uint32_t lastDatagram) const;

    CSocketPlatform m_socket;
    CSendCmdReceiveData* m_pending = nullptr;
    std::vector<uint8_t> m_buffer;
    uint32_t m_frameLength = 0;
    std::atomic<bool> m_stop{false};
    std::condition_variable m_cond;
    std::thread m_worker;
};
