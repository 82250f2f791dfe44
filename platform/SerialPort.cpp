#include "platform/SerialPort.h"

#include "platform/DeviceRoot.h"
#include "platform/emu/ChassisDescription.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

class RealSerialPorts : public ISerialPorts {
  public:
    int open(const std::string& node, speed_t speed) override {
        int fd = ::open(devicePath(node).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return fd;
        }
        if (!configureRawLine(fd, speed)) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            return -1;
        }
        return fd;
    }
    void close(int fd) override {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    bool exists(const std::string& node) override {
        struct stat st {};
        return ::stat(devicePath(node).c_str(), &st) == 0;
    }
};

std::atomic<ISerialPorts*> g_ports{nullptr};

std::string nodeName(const std::string& node) {
    return std::filesystem::path(node).filename().string();
}

}  // namespace

bool configureRawLine(int fd, speed_t speed) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return false;
    }
    ::cfsetospeed(&tio, speed);
    ::cfsetispeed(&tio, speed);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN);
    tio.c_iflag &= ~(BRKINT | INPCK | ISTRIP | ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~OPOST;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcflush(fd, TCIFLUSH);
    if (::tcsetattr(fd, TCSADRAIN, &tio) != 0) {
        return false;
    }
    ::tcflush(fd, TCOFLUSH);
    return true;
}

EmulatedSerialPorts::~EmulatedSerialPorts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [fd, port] : m_ports) {
        ::close(port.peerFd);
        ::close(fd);
    }
}

bool EmulatedSerialPorts::exists(const std::string& node) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_absent.count(node) == 0;
}

void EmulatedSerialPorts::setAbsent(const std::string& node, bool absent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (absent) {
        m_absent.insert(node);
    } else {
        m_absent.erase(node);
    }
}

int EmulatedSerialPorts::open(const std::string& node, speed_t speed) {
    if (!exists(node)) {
        errno = ENOENT;
        return -1;
    }
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        return -1;
    }
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof(name)) != 0) {
        int saved = errno;
        ::close(master);
        errno = saved;
        return -1;
    }
    int peer = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The line discipline sits on the far end: it must be raw or the cable would mangle frames.
    if (peer < 0 || !configureRawLine(peer, speed)) {
        int saved = errno;
        if (peer >= 0) {
            ::close(peer);
        }
        ::close(master);
        errno = saved;
        return -1;
    }
    std::error_code ec;
    std::string link = peerLink(node);
    std::filesystem::create_directories(std::filesystem::path(link).parent_path(), ec);
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(name, link, ec);

    std::lock_guard<std::mutex> lock(m_mutex);
    m_ports[master] = Port{node, peer, name};
    return master;
}

void EmulatedSerialPorts::close(int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_ports.find(fd);
    if (it == m_ports.end()) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    std::error_code ec;
    std::filesystem::remove(peerLink(it->second.node), ec);
    ::close(it->second.peerFd);
    ::close(fd);
    m_ports.erase(it);
}

std::string EmulatedSerialPorts::peerPath(const std::string& node) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [fd, port] : m_ports) {
        if (port.node == node) {
            return port.peerPath;
        }
    }
    return {};
}

std::string EmulatedSerialPorts::peerLink(const std::string& node) {
    return emulatedStateDir() + "/serial/" + nodeName(node);
}

ISerialPorts& serialPorts() {
    ISerialPorts* p = g_ports.load();
    if (p != nullptr) {
        return *p;
    }
    if (isEmulated()) {
        return emulatedSerialPorts();
    }
    static RealSerialPorts real;
    return real;
}

void setSerialPorts(ISerialPorts* ports) {
    g_ports.store(ports);
}

EmulatedSerialPorts& emulatedSerialPorts() {
    static EmulatedSerialPorts* ports = [] {
        auto* p = new EmulatedSerialPorts();
        emu::ChassisDescription chassis;
        std::string error;
        if (emu::ChassisDescription::loadFromDeviceRoot(chassis, error)) {
            p->applyChassis(chassis);
        }
        return p;
    }();
    return *ports;
}

void EmulatedSerialPorts::applyChassis(const emu::ChassisDescription& chassis) {
    std::set<std::string> absent;
    auto it = chassis.extra.find(kAbsentPortsKey);
    if (it != chassis.extra.end() && it->is_array()) {
        for (const auto& name : *it) {
            if (name.is_string()) {
                absent.insert("/dev/" + nodeName(name.get<std::string>()));
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_absent = std::move(absent);
}

}  // namespace platform
