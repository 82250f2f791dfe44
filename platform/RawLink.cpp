#include "platform/RawLink.h"

#include "platform/DeviceRoot.h"
#include "platform/emu/EmulatedFpga.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr size_t kAddressBytes = 16;

class RealRawLink : public IRawLink {
  public:
    ~RealRawLink() override { close(); }

    bool open(const std::string& interfaceName, OpenError& error) override {
        m_fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
        if (m_fd < 0) {
            error = OpenError::Socket;
            return false;
        }
        ifreq ifr{};
        std::strncpy(ifr.ifr_name, interfaceName.c_str(), IFNAMSIZ - 1);
        if (::ioctl(m_fd, SIOCGIFFLAGS, &ifr) == 0) {
            ifr.ifr_flags |= IFF_PROMISC;
            ::ioctl(m_fd, SIOCSIFFLAGS, &ifr);
        }
        std::memset(&m_address, 0, sizeof(m_address));
        m_address.sll_family = AF_PACKET;
        m_address.sll_protocol = htons(ETH_P_ALL);
        m_address.sll_ifindex = static_cast<int>(::if_nametoindex(ifr.ifr_name));
        if (m_address.sll_ifindex == 0) {
            error = OpenError::NoInterface;
            closeKeepingErrno();
            return false;
        }
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&m_address), sizeof(m_address)) != 0) {
            error = OpenError::Bind;
            closeKeepingErrno();
            return false;
        }
        error = OpenError::None;
        return true;
    }
    int descriptor() const override { return m_fd; }
    int sendBufferSize() const override {
        int size = 0;
        socklen_t len = sizeof(size);
        if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &size, &len) != 0) {
            return 0;
        }
        return size;
    }
    ssize_t send(const uint8_t* data, size_t len) override {
        return ::sendto(m_fd, data, len, 0, reinterpret_cast<const sockaddr*>(&m_address), sizeof(m_address));
    }
    ssize_t receive(uint8_t* buffer, size_t cap, uint8_t sourceAddress[16]) override {
        sockaddr_ll from{};
        socklen_t fromLen = sizeof(from);
        ssize_t n = ::recvfrom(m_fd, buffer, cap, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (sourceAddress != nullptr) {
            std::memcpy(sourceAddress, &from, kAddressBytes);
        }
        return n;
    }
    void close() override {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

  private:
    void closeKeepingErrno() {
        int saved = errno;
        close();
        errno = saved;
    }
    int m_fd = -1;
    sockaddr_ll m_address{};
};

class EmulatedRawLink : public IRawLink {
  public:
    ~EmulatedRawLink() override { close(); }

    bool open(const std::string&, OpenError& error) override {
        m_fd = emu::EmulatedFpga::instance().openRawLink();
        if (m_fd < 0) {
            error = OpenError::Socket;
            return false;
        }
        error = OpenError::None;
        return true;
    }
    int descriptor() const override { return m_fd; }
    int sendBufferSize() const override {
        int size = 0;
        socklen_t len = sizeof(size);
        if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &size, &len) != 0) {
            return 0;
        }
        return size;
    }
    ssize_t send(const uint8_t* data, size_t len) override {
        if (m_fd < 0) {
            errno = EBADF;
            return -1;
        }
        emu::EmulatedFpga::instance().rawSend(data, len);
        return static_cast<ssize_t>(len);
    }
    ssize_t receive(uint8_t* buffer, size_t cap, uint8_t sourceAddress[16]) override {
        // A frame longer than the buffer is cut, as a packet socket cuts it.
        ssize_t n = ::recv(m_fd, buffer, cap, 0);
        if (sourceAddress != nullptr) {
            // What a packet socket reports: family, protocol, interface, hardware type, packet
            // type, address length and the FPGA's address.
            sockaddr_ll from{};
            from.sll_family = AF_PACKET;
            from.sll_protocol = htons(ETH_P_ALL);
            from.sll_ifindex = 1;
            from.sll_halen = 6;
            std::copy(emu::kFpgaMac, emu::kFpgaMac + 6, from.sll_addr);
            std::memcpy(sourceAddress, &from, kAddressBytes);
        }
        return n;
    }
    void close() override {
        if (m_fd >= 0) {
            emu::EmulatedFpga::instance().closeRawLink(m_fd);
            m_fd = -1;
        }
    }

  private:
    int m_fd = -1;
};

}  // namespace

std::unique_ptr<IRawLink> createRawLink() {
    if (isEmulated()) {
        return std::make_unique<EmulatedRawLink>();
    }
    return std::make_unique<RealRawLink>();
}

}  // namespace platform
