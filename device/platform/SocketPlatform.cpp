#include "platform/SocketPlatform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sockaddr_in addressRecord(unsigned long addr, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = port;
    a.sin_addr.s_addr = static_cast<in_addr_t>(addr & 0xFFFFFFFFu);
    return a;
}
}  // namespace

CSocketPlatform::CSocketPlatform() {
    m_init = Init();
}

CSocketPlatform::~CSocketPlatform() {
    DoClose();
    UnInit();
}

bool CSocketPlatform::Init() {
    return true;
}

void CSocketPlatform::UnInit() {}

bool CSocketPlatform::CreateUDPClient(unsigned long targetAddr, uint16_t targetPort, unsigned long localAddr,
                                      uint16_t localPort) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = false;
    if (!m_init) {
        m_init = Init();
    }
    DoClose();
    m_targetAddr = targetAddr;
    m_targetPort = targetPort;
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_fd < 0) {
        return false;
    }
    if (DoBind(localAddr, localPort) != 0) {
        DoClose();
        return false;
    }
    m_connected = true;
    return true;
}

bool CSocketPlatform::CreateTCPClient(unsigned long targetAddr, uint16_t targetPort) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = false;
    if (!m_init) {
        m_init = Init();
    }
    DoClose();
    if (targetAddr == 0) {
        return false;
    }
    m_targetAddr = targetAddr;
    m_targetPort = targetPort;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return false;
    }
    DoSetDelay(false);
    DoSetBlock(false);
    DoConnect(targetAddr, targetPort);
    if (DoSelect(false, true, false, m_selectTimeoutMs) > 0) {
        // Writable also means "the attempt failed": only a clear pending error is a connection.
        int error = 0;
        socklen_t len = sizeof(error);
        m_connected = ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    DoSetBlock(true);
    return m_connected;
}

bool CSocketPlatform::ReConnect() {
    return CreateTCPClient(m_targetAddr, m_targetPort);
}

void CSocketPlatform::Close() {
    m_connected = false;
    m_block = true;
    m_targetAddr = 0;
    m_targetPort = 0;
    DoClose();
}

int CSocketPlatform::transferFlags() const {
    return (m_block ? MSG_WAITALL : MSG_DONTWAIT) | MSG_NOSIGNAL;
}

int CSocketPlatform::Send(const char* data, int length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connected) {
        return -1;
    }
    return static_cast<int>(::send(m_fd, data, static_cast<size_t>(length), transferFlags()));
}

int CSocketPlatform::Recv(char* buffer, int size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connected) {
        return -1;
    }
    return static_cast<int>(::recv(m_fd, buffer, static_cast<size_t>(size), transferFlags() & ~MSG_NOSIGNAL));
}

int CSocketPlatform::SendTo(const char* data, int length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connected) {
        return -1;
    }
    sockaddr_in a = addressRecord(m_targetAddr, m_targetPort);
    return static_cast<int>(::sendto(m_fd, data, static_cast<size_t>(length), transferFlags(),
                                     reinterpret_cast<sockaddr*>(&a), sizeof(a)));
}

int CSocketPlatform::RecvFrom(char* buffer, int size) {
    sockaddr_in scratch{};
    return RecvFrom(buffer, size, scratch);
}

int CSocketPlatform::RecvFrom(char* buffer, int size, sockaddr_in& sender) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connected) {
        return -1;
    }
    socklen_t len = sizeof(sender);
    return static_cast<int>(::recvfrom(m_fd, buffer, static_cast<size_t>(size),
                                       transferFlags() & ~MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sender),
                                       &len));
}

bool CSocketPlatform::SetBroadcast(bool on) {
    if (m_fd < 0) {
        return false;
    }
    int v = on ? 1 : 0;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &v, sizeof(v)) == 0;
}

bool CSocketPlatform::setTimeout(int option, int ms) {
    if (m_fd < 0) {
        return false;
    }
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return ::setsockopt(m_fd, SOL_SOCKET, option, &tv, sizeof(tv)) == 0;
}

bool CSocketPlatform::SetSendTimeout(int ms) {
    return setTimeout(SO_SNDTIMEO, ms);
}

bool CSocketPlatform::SetRecvTimeout(int ms) {
    return setTimeout(SO_RCVTIMEO, ms);
}

bool CSocketPlatform::SetSendBufSize(int bytes) {
    return m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)) == 0;
}

bool CSocketPlatform::SetRecvBufSize(int bytes) {
    return m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) == 0;
}

bool CSocketPlatform::SetBlock(bool block) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return DoSetBlock(block) == 0;
}

int CSocketPlatform::DoBind(unsigned long addr, uint16_t port) {
    sockaddr_in a = addressRecord(addr, port);
    return ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
}

int CSocketPlatform::DoConnect(unsigned long addr, uint16_t port) {
    sockaddr_in a = addressRecord(addr, port);
    return ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
}

void CSocketPlatform::DoClose() {
    if (m_fd != -1) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int CSocketPlatform::DoSelect(bool read, bool write, bool error, int timeoutMs) {
    // poll() in place of select(): same readiness, no limit on the descriptor number.
    pollfd p{};
    p.fd = m_fd;
    p.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0) | (error ? POLLPRI : 0));
    return ::poll(&p, 1, timeoutMs);
}

int CSocketPlatform::DoSetDelay(bool delay) {
    int v = delay ? 0 : 1;
    return ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof(v));
}

int CSocketPlatform::DoSetBlock(bool block) {
    int flags = ::fcntl(m_fd, F_GETFL, 0);
    if (flags < 0) {
        return -1;
    }
    flags = block ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    int rc = ::fcntl(m_fd, F_SETFL, flags);
    if (rc == 0) {
        m_block = block;
    }
    return rc == 0 ? 0 : -1;
}

unsigned long CSocketPlatform::Inet_aton(const char* text) {
    return static_cast<unsigned long>(::inet_addr(text));
}

const char* CSocketPlatform::Inet_ntoa(unsigned long addr) {
    in_addr a{};
    a.s_addr = static_cast<in_addr_t>(addr & 0xFFFFFFFFu);
    return ::inet_ntoa(a);
}

uint32_t CSocketPlatform::Htonl(unsigned long v) {
    return htonl(static_cast<uint32_t>(v));
}

uint32_t CSocketPlatform::Ntohl(unsigned long v) {
    return ntohl(static_cast<uint32_t>(v));
}

uint16_t CSocketPlatform::Htons(uint16_t v) {
    return htons(v);
}

uint16_t CSocketPlatform::Ntohs(uint16_t v) {
    return ntohs(v);
}
