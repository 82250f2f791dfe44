#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <mutex>

// The one IPv4 client endpoint of the library. Addresses and ports are stored and used exactly as
// the caller gives them (network byte order); Nagle is always off on TCP and a TCP connection is
// waited for at most the select time-out.
class CSocketPlatform {
  public:
    static constexpr int kDefaultSelectTimeoutMs = 50;

    CSocketPlatform();
    virtual ~CSocketPlatform();
    CSocketPlatform(const CSocketPlatform&) = delete;
    CSocketPlatform& operator=(const CSocketPlatform&) = delete;

    bool Init();
    void UnInit();
    bool CreateUDPClient(unsigned long targetAddr, uint16_t targetPort, unsigned long localAddr,
                         uint16_t localPort);
    bool CreateTCPClient(unsigned long targetAddr, uint16_t targetPort);
    bool ReConnect();
    void Close();

    int Send(const char* data, int length);
    int Recv(char* buffer, int size);
    int SendTo(const char* data, int length);
    int RecvFrom(char* buffer, int size);
    int RecvFrom(char* buffer, int size, sockaddr_in& sender);

    bool SetBroadcast(bool on);
    bool SetSendTimeout(int ms);
    bool SetRecvTimeout(int ms);
    bool SetSendBufSize(int bytes);
    bool SetRecvBufSize(int bytes);
    void SetSelectTimeout(int ms) { m_selectTimeoutMs = ms; }
    bool SetBlock(bool block);

    bool GetbInit() const { return m_init; }
    bool GetbConnected() const { return m_connected; }
    unsigned long GetIPAddr() const { return m_targetAddr; }
    uint16_t GetTargetPort() const { return m_targetPort; }
    bool GetbBlock() const { return m_block; }
    int GetSocket() const { return m_fd; }

    static unsigned long Inet_aton(const char* text);
    static const char* Inet_ntoa(unsigned long addr);
    static uint32_t Htonl(unsigned long v);
    static uint32_t Ntohl(unsigned long v);
    static uint16_t Htons(uint16_t v);
    static uint16_t Ntohs(uint16_t v);

  private:
    int DoBind(unsigned long addr, uint16_t port);
    int DoConnect(unsigned long addr, uint16_t port);
    void DoClose();
    int DoSelect(bool read, bool write, bool error, int timeoutMs);
    int DoSetDelay(bool delay);
    int DoSetBlock(bool block);
    int transferFlags() const;
    bool setTimeout(int option, int ms);

    bool m_init = false;
    volatile bool m_connected = false;
    bool m_block = true;
    unsigned long m_targetAddr = 0;
    uint16_t m_targetPort = 0;
    int m_fd = -1;
    int m_selectTimeoutMs = kDefaultSelectTimeoutMs;
    std::mutex m_mutex;
};
