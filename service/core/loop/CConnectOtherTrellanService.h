#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "runtime/thread/IBaseThread.h"

struct event_base;
struct bufferevent;

// IPv4 address, four bytes in network order.
struct tagUIPV4 {
    uint8_t bytes[4] = {};
    std::string toString() const;
};

// Mirrors traffic to the service of the partner device of a pair: every chunk a host sends over
// TCP goes to the partner's TCP connection (client kind 13), every frame of the FPGA's raw link
// goes by UDP to the address the partner announced itself from.
class CConnectOtherTrellanService : public IBaseThread {
  public:
    static constexpr uint16_t kPeerUdpPort = 9099;
    static constexpr uint16_t kMirrorCommand = 0x0082;
    static constexpr uint8_t kMirrorSubCommand = 0x01;
    static constexpr uint16_t kEveryDevice = 0xFFFF;
    static constexpr size_t kMirrorHeader = 30;
    // Setting of the hot-standby partner's address; empty (the default) means no partner and no
    // mirror, until the hot-standby settings supply one.
    static constexpr const char* kPartnerSetting = "hotStandbyPartnerAddress";

    explicit CConnectOtherTrellanService(event_base* base);
    ~CConnectOtherTrellanService() override;

    bufferevent* GetBev();
    void SetBev(bufferevent* bev);
    void SetIsConnectedOtherTrellanService(bool connected);
    bool isConnected();

    // The sender of a UDP datagram that announces the partner; true when it was taken.
    bool parseOtherTrellanServiceData(const std::string& senderIp);
    int SendToOtherTrellanService(const uint8_t* data, size_t count, bufferevent* from);
    int SendToOtherTrellanService(const std::shared_ptr<SFrameWrapper>& frame);
    int UdpSendData(const uint8_t* data, size_t len);

    tagUIPV4 peerAddress() const;
    // Builds the UDP mirror datagram of one FPGA frame.
    static std::vector<uint8_t> buildMirror(const uint8_t* frame, size_t n);

    // The partner address the hot-standby settings name ("" while there is none). Only the partner
    // may announce itself and only a relay client (kind 13) from its address receives the mirror.
    static void setConfiguredPartner(const std::string& ip);
    static std::string configuredPartner();
    // UDP port the mirror datagrams go to (9099; tests move it).
    void setPeerPort(uint16_t port) { m_peerPort.store(port); }

  protected:
    void ThreadRun() override;

  private:
    std::mutex m_mutex;
    bufferevent* m_bev = nullptr;
    bool m_connected = false;
    std::atomic<uint32_t> m_peer{0};
    std::atomic<uint16_t> m_peerPort{kPeerUdpPort};
};
