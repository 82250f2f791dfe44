// Datagrams to the UDP host channel, from loopback: the text commands ("rk-ver", "register",
// "pellam-speed:") and host frames, which reach the real host parser and its handlers.
#include <arpa/inet.h>

#include "FuzzService.h"
#include "core/loop/CUdpServer.h"

namespace {

// The channel as the service builds it, except that a host frame is parsed at once instead of
// being queued for the data manager.
class FuzzUdpServer : public CUdpServer {
  public:
    FuzzUdpServer() : CUdpServer(0) {}
    void udpMessageReceived(const uint8_t* data, size_t count, int, const sockaddr_in&) override {
        auto f = fuzzservice::frame(data, count, FrameChannelType_HTA_LAN);
        if (count < kMinFrame) {
            f->allocate(kMinFrame);
            std::memcpy(f->data.get(), data, count);
        }
        fuzzservice::parse(f);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzservice::init();
    static FuzzUdpServer server;
    sockaddr_in sender{};
    sender.sin_family = AF_INET;
    sender.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sender.sin_port = htons(40000);
    server.handleDatagram(data, size, sender);
    fuzzservice::inputDone();
    return 0;
}
