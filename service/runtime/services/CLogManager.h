#pragma once

#include <string>

#include "core/loop/CUdpServer.h"

// A UDP receiver kept for log collection over the network; its datagram hook does nothing, and
// nothing in the service creates one today (the central manager frees one if it ever holds it).
class CLogManager : public CUdpServer {
  public:
    explicit CLogManager(uint32_t port) : CUdpServer(port) {}
    ~CLogManager() override = default;

    void udpMessageReceived(const uint8_t* data, size_t count, int fd, const sockaddr_in& sender) override;

  private:
    std::string m_text;
};
