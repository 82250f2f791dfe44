#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <termios.h>

namespace platform {

namespace emu {
struct ChassisDescription;
}  // namespace emu

// Serial ports of the main board (front panel, light board, external host port). open() gives a
// descriptor that the event loop watches and that read()/write() work on directly.
// The real ports are "/dev/ttyS*" configured raw; the emulated ones are pseudo-terminals whose
// far end (the "cable") is published as a link "<root>/emulated/serial/<node name>", so a test or
// a tool can play the panel or the host software.
class ISerialPorts {
  public:
    virtual ~ISerialPorts() = default;
    // Opens the device node (a device path such as "/dev/ttyS4") and makes the line raw at the
    // termios speed code. Gives the descriptor, or a negative value with errno set.
    virtual int open(const std::string& node, speed_t speed) = 0;
    virtual void close(int fd) = 0;
    // Whether the device has the port at all (asked without opening it).
    virtual bool exists(const std::string& node) = 0;
};

// Applies the line settings every port of the device uses: raw 8N1, receiver on, modem lines
// ignored, no flow control, non-blocking reads (VMIN 0, VTIME 0). Pending input and output are
// discarded. False when the descriptor is not a terminal.
bool configureRawLine(int fd, speed_t speed);

class EmulatedSerialPorts : public ISerialPorts {
  public:
    ~EmulatedSerialPorts() override;
    int open(const std::string& node, speed_t speed) override;
    void close(int fd) override;
    // Every port exists unless the emulated chassis leaves it out.
    bool exists(const std::string& node) override;
    // Takes a port out of the chassis or puts it back (by node, "/dev/ttyS2").
    void setAbsent(const std::string& node, bool absent);
    // The ports the chassis description leaves out ("absentSerialPorts": ["ttyS2"]).
    static constexpr const char* kAbsentPortsKey = "absentSerialPorts";
    void applyChassis(const emu::ChassisDescription& chassis);

    // Path of the far end of an emulated port ("/dev/pts/N"); empty when the port is not open.
    std::string peerPath(const std::string& node) const;
    // The published link to the far end: "<root>/emulated/serial/ttyS4" for "/dev/ttyS4".
    static std::string peerLink(const std::string& node);

  private:
    struct Port {
        std::string node;
        int peerFd = -1;  // far end held open so the service side never sees a hang-up
        std::string peerPath;
    };
    mutable std::mutex m_mutex;
    std::map<int, Port> m_ports;  // by the service-side descriptor
    std::set<std::string> m_absent;
};

ISerialPorts& serialPorts();
void setSerialPorts(ISerialPorts* ports);  // nullptr restores the default
EmulatedSerialPorts& emulatedSerialPorts();

}  // namespace platform
