#pragma once

#include <cstdint>
#include <vector>

#include "platform/SocketPlatform.h"
#include "transport/DeviceChainIO.h"

// The TCP link of S-class player boxes: no threads; the answer is read on the caller's thread.
class CDeviceChainIOTCPOld : public CDeviceChainIO {
  public:
    static constexpr uint64_t kSendReconnectMs = 2000;
    static constexpr uint64_t kReadReconnectMs = 2500;
    static constexpr uint32_t kHeaderSize = 4;
    static constexpr uint32_t kBufferSize = 65536;

    CDeviceChainIOTCPOld(unsigned int address, unsigned short port);
    unsigned int GetIPAddr() override { return static_cast<unsigned int>(m_socket.GetIPAddr()); }
    unsigned short GetTargetPort() override { return CSocketPlatform::Ntohs(m_socket.GetTargetPort()); }
    bool IsOpen() override { return m_socket.GetbInit() && m_socket.GetbConnected(); }
    bool WriteRead(CSendCmdReceiveData* record) override;
    bool AnalysisReadDataProcessorS(CSendCmdReceiveData* record) override;
    bool AnalysisReadAckFrame(CSendCmdReceiveData* record);

    // The frame length an S answer is waited for, by the record's operation.
    static uint32_t FrameLength(EnOperator op, const uint8_t* header);

  private:
    bool SendSocketData(CSendCmdReceiveData* record);
    void ReadSocketData(CSendCmdReceiveData* record);
    // Reads until the fill reaches `length`; false when the bytes stopped for 300 ms first.
    bool readUpTo(uint32_t length);
    void touch() { m_lastActivity = GetTickCount64Ex(); }

    CSocketPlatform m_socket;
    uint64_t m_lastActivity = 0;
    uint32_t m_timeOut = 500;
    MicrosecondTimer m_exchangeTimer;
    std::vector<uint8_t> m_readBuffer;
    uint32_t m_fill = 0;
};
