#include "platform/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/DeviceRoot.h"

namespace platform {
namespace {

std::atomic<INetworkInterfaces*> g_interfaces{nullptr};

// Closes a descriptor on every way out.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

void copyName(ifreq& req, const std::string& name) {
    std::memset(&req, 0, sizeof(req));
    std::strncpy(req.ifr_name, name.c_str(), IFNAMSIZ - 1);
}

std::array<uint8_t, 4> addrOf(const sockaddr& sa) {
    std::array<uint8_t, 4> out{};
    const auto* in = reinterpret_cast<const sockaddr_in*>(&sa);
    std::memcpy(out.data(), &in->sin_addr.s_addr, 4);
    return out;
}

}  // namespace

InterfaceQueryStep LinuxNetworkInterfaces::query(const std::string& name, InterfaceState& out) {
    FdGuard s{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0) {
        return InterfaceQueryStep::Socket;
    }
    ifreq req{};
    copyName(req, name);
    if (::ioctl(s.fd, SIOCGIFFLAGS, &req) != 0) {
        return InterfaceQueryStep::Flags;
    }
    out.up = (req.ifr_flags & IFF_UP) != 0;
    out.running = (req.ifr_flags & IFF_RUNNING) != 0;
    if (!out.up) {
        return InterfaceQueryStep::NotUp;
    }
    copyName(req, name);
    if (::ioctl(s.fd, SIOCGIFADDR, &req) != 0) {
        return InterfaceQueryStep::Address;
    }
    out.addr = addrOf(req.ifr_addr);
    out.hasAddress = true;
    copyName(req, name);
    if (::ioctl(s.fd, SIOCGIFNETMASK, &req) != 0) {
        return InterfaceQueryStep::Netmask;
    }
    out.mask = addrOf(req.ifr_netmask);
    copyName(req, name);
    if (::ioctl(s.fd, SIOCGIFHWADDR, &req) != 0) {
        return InterfaceQueryStep::HardwareAddress;
    }
    std::memcpy(out.mac.data(), req.ifr_hwaddr.sa_data, out.mac.size());
    return InterfaceQueryStep::None;
}

bool LinuxNetworkInterfaces::defaultGateway(const std::string& name, std::array<uint8_t, 4>& gateway) {
    FdGuard s{::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)};
    if (s.fd < 0) {
        spdlog::error("Failed to create netlink socket:{}", std::strerror(errno));
        return false;
    }
    int bufferBytes = kReceiveBufferBytes;
    if (::setsockopt(s.fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes)) != 0) {
        spdlog::error("Warning: Failed to set socket receive buffer size:{} ", std::strerror(errno));
    }
    struct {
        nlmsghdr header;
        rtmsg route;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.header.nlmsg_pid = static_cast<uint32_t>(::getpid());
    request.route.rtm_family = AF_INET;
    request.route.rtm_table = RT_TABLE_MAIN;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(s.fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof(kernel)) < 0) {
        spdlog::error("Failed to send netlink request:{}", std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> buffer(kDatagramBytes);
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s.fd, &readable);
        timeval wait{kReplyWaitSeconds, 0};
        const int ready = ::select(s.fd + 1, &readable, nullptr, nullptr, &wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::printf("select() failed: %s\n", std::strerror(errno));
            return false;
        }
        if (ready == 0) {
            std::printf("Timeout waiting for netlink response\n");
            return false;
        }
        ssize_t n = -1;
        for (int again = 0;;) {
            n = ::recv(s.fd, buffer.data(), buffer.size(), 0);
            if (n >= 0 || errno == EINTR) {
                if (n >= 0) {
                    break;
                }
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
            if (++again >= kMaxAgainRetries) {
                std::printf("Too many EAGAIN retries, giving up\n");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (n <= 0) {
            return false;
        }
        size_t remaining = static_cast<size_t>(n);
        const uint8_t* p = buffer.data();
        while (remaining >= sizeof(nlmsghdr)) {
            nlmsghdr header;
            std::memcpy(&header, p, sizeof(header));
            if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > remaining) {
                break;
            }
            if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
                return false;
            }
            if (header.nlmsg_len >= NLMSG_LENGTH(sizeof(rtmsg))) {
                rtmsg route;
                std::memcpy(&route, p + NLMSG_HDRLEN, sizeof(route));
                if (route.rtm_family == AF_INET && route.rtm_dst_len == 0) {
                    bool haveGateway = false;
                    std::array<uint8_t, 4> gw{};
                    char ifname[IF_NAMESIZE] = {};
                    size_t off = NLMSG_LENGTH(sizeof(rtmsg));
                    off = NLMSG_ALIGN(off);
                    while (off + sizeof(rtattr) <= header.nlmsg_len) {
                        rtattr attr;
                        std::memcpy(&attr, p + off, sizeof(attr));
                        if (attr.rta_len < sizeof(rtattr) || off + attr.rta_len > header.nlmsg_len) {
                            break;
                        }
                        const uint8_t* data = p + off + RTA_LENGTH(0);
                        const size_t dataLen = attr.rta_len - RTA_LENGTH(0);
                        if (attr.rta_type == RTA_GATEWAY && dataLen >= 4) {
                            std::memcpy(gw.data(), data, 4);
                            haveGateway = true;
                        } else if (attr.rta_type == RTA_OIF && dataLen >= sizeof(int)) {
                            int index = 0;
                            std::memcpy(&index, data, sizeof(index));
                            if (::if_indextoname(static_cast<unsigned>(index), ifname) == nullptr) {
                                ifname[0] = '\0';
                            }
                        }
                        off += RTA_ALIGN(attr.rta_len);
                    }
                    if (haveGateway && name == ifname) {
                        gateway = gw;
                        return true;
                    }
                }
            }
            const size_t step = NLMSG_ALIGN(header.nlmsg_len);
            if (step >= remaining) {
                break;
            }
            p += step;
            remaining -= step;
        }
    }
}

InterfaceQueryStep EmulatedNetworkInterfaces::query(const std::string& name, InterfaceState& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_interfaces.find(name);
    if (it == m_interfaces.end()) {
        return InterfaceQueryStep::Flags;
    }
    out = it->second;
    if (!out.up) {
        return InterfaceQueryStep::NotUp;
    }
    return out.hasAddress ? InterfaceQueryStep::None : InterfaceQueryStep::Address;
}

bool EmulatedNetworkInterfaces::defaultGateway(const std::string& name, std::array<uint8_t, 4>& gateway) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_gateways.find(name);
    if (it == m_gateways.end()) {
        return false;
    }
    gateway = it->second;
    return true;
}

void EmulatedNetworkInterfaces::setInterface(const std::string& name, const InterfaceState& state) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interfaces[name] = state;
}

void EmulatedNetworkInterfaces::removeInterface(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interfaces.erase(name);
    m_gateways.erase(name);
}

void EmulatedNetworkInterfaces::setDefaultGateway(const std::string& name,
                                                  const std::array<uint8_t, 4>& gateway) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gateways[name] = gateway;
}

void EmulatedNetworkInterfaces::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interfaces.clear();
    m_gateways.clear();
}

INetworkInterfaces& networkInterfaces() {
    INetworkInterfaces* i = g_interfaces.load();
    if (i != nullptr) {
        return *i;
    }
    if (isEmulated()) {
        return emulatedNetworkInterfaces();
    }
    static LinuxNetworkInterfaces real;
    return real;
}

void setNetworkInterfaces(INetworkInterfaces* interfaces) {
    g_interfaces.store(interfaces);
}

EmulatedNetworkInterfaces& emulatedNetworkInterfaces() {
    static EmulatedNetworkInterfaces emulated;
    return emulated;
}

}  // namespace platform
