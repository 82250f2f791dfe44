#include "platform/Uevent.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/DeviceRoot.h"

namespace platform {
namespace {

constexpr uint32_t kKernelEventsGroup = 1;
// Room for a burst of events (a hub with several disks); the forced size needs CAP_NET_ADMIN, the
// plain one is capped by the system's limit.
constexpr int kReceiveBufferBytes = 16 * 1024 * 1024;
// First byte of an emulated datagram: who sent it.
constexpr char kFromKernel = 'K';
constexpr char kFromProcess = 'P';

std::atomic<IUeventSource*> g_source{nullptr};

}  // namespace

int NetlinkUeventSource::open(OpenError& error) {
    error = OpenError::None;
    int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) {
        error = OpenError::Create;
        return -1;
    }
    int size = kReceiveBufferBytes;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size)) != 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    addr.nl_pid = 0;
    addr.nl_groups = kKernelEventsGroup;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        error = OpenError::Bind;
        return -1;
    }
    return fd;
}

bool NetlinkUeventSource::receive(int fd, std::string& message, size_t maxLength) {
    std::vector<char> buf(maxLength);
    sockaddr_nl sender{};
    iovec iov{buf.data(), buf.size()};
    msghdr msg{};
    msg.msg_name = &sender;
    msg.msg_namelen = sizeof(sender);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
    if (n <= 0) {
        return false;
    }
    // The kernel sends with port id 0; anything else is another process.
    if (msg.msg_namelen != sizeof(sender) || sender.nl_pid != 0) {
        return false;
    }
    message.assign(buf.data(), std::min(static_cast<size_t>(n), maxLength));
    return true;
}

void NetlinkUeventSource::close(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

EmulatedUeventSource::~EmulatedUeventSource() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writeFd >= 0) {
        ::close(m_writeFd);
    }
}

int EmulatedUeventSource::open(OpenError& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    error = m_failNext;
    m_failNext = OpenError::None;
    if (error != OpenError::None) {
        return -1;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        error = OpenError::Create;
        return -1;
    }
    if (m_writeFd >= 0) {
        ::close(m_writeFd);
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    return m_readFd;
}

bool EmulatedUeventSource::receive(int fd, std::string& message, size_t maxLength) {
    std::vector<char> buf(maxLength + 1);
    ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n <= 1 || buf[0] != kFromKernel) {
        return false;
    }
    message.assign(buf.data() + 1, std::min(static_cast<size_t>(n - 1), maxLength));
    return true;
}

void EmulatedUeventSource::close(int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (fd >= 0) {
        ::close(fd);
    }
    if (fd == m_readFd) {
        m_readFd = -1;
        if (m_writeFd >= 0) {
            ::close(m_writeFd);
            m_writeFd = -1;
        }
    }
}

bool EmulatedUeventSource::inject(const std::string& message, bool fromKernel) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writeFd < 0) {
        return false;
    }
    std::string datagram = std::string(1, fromKernel ? kFromKernel : kFromProcess) + message;
    return ::send(m_writeFd, datagram.data(), datagram.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(datagram.size());
}

EmulatedUeventSource& emulatedUeventSource() {
    static EmulatedUeventSource source;
    return source;
}

IUeventSource& ueventSource() {
    IUeventSource* s = g_source.load();
    if (s != nullptr) {
        return *s;
    }
    if (isEmulated()) {
        return emulatedUeventSource();
    }
    static NetlinkUeventSource real;
    return real;
}

void setUeventSource(IUeventSource* source) {
    g_source.store(source);
}

}  // namespace platform
