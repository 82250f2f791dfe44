#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace platform {

// The dedicated Ethernet link to the FPGA. On the device a packet socket bound to the interface
// (all frame types, promiscuous); emulated, a link to the emulated FPGA. Either way descriptor()
// is what the event loop watches for frames from the FPGA.
class IRawLink {
  public:
    enum class OpenError { None, Socket, NoInterface, Bind };

    virtual ~IRawLink() = default;
    // Opens the link on the named interface; false with the failing step (errno kept).
    virtual bool open(const std::string& interfaceName, OpenError& error) = 0;
    virtual int descriptor() const = 0;
    // The socket's send-buffer size (for the start-up log).
    virtual int sendBufferSize() const = 0;
    // Sends one whole link-layer frame; the count sent or -1 (errno set).
    virtual ssize_t send(const uint8_t* data, size_t len) = 0;
    // Receives one frame of at most cap bytes; the sender's link-layer address (16 bytes of a
    // packet socket address) goes to sourceAddress. The count or -1 (errno set).
    virtual ssize_t receive(uint8_t* buffer, size_t cap, uint8_t sourceAddress[16]) = 0;
    virtual void close() = 0;
};

std::unique_ptr<IRawLink> createRawLink();

}  // namespace platform
