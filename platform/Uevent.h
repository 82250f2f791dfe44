#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace platform {

// Kernel hot-plug messages (netlink kernel-object uevents). Only messages the kernel sent are
// accepted: a process on the device must not be able to fake a USB stick.
class IUeventSource {
  public:
    enum class OpenError { None, Create, Bind };

    virtual ~IUeventSource() = default;
    // A descriptor that turns readable when a message waits (the caller closes it with close()).
    virtual int open(OpenError& error) = 0;
    // One message of at most maxLength bytes; false when nothing could be read or the sender is
    // not the kernel.
    virtual bool receive(int fd, std::string& message, size_t maxLength) = 0;
    virtual void close(int fd) = 0;
};

class NetlinkUeventSource : public IUeventSource {
  public:
    int open(OpenError& error) override;
    bool receive(int fd, std::string& message, size_t maxLength) override;
    void close(int fd) override;
};

// Tests inject messages as if the kernel had sent them (or as another process, to see them
// refused). Each open() starts a new channel; inject goes to the newest one.
class EmulatedUeventSource : public IUeventSource {
  public:
    ~EmulatedUeventSource() override;
    int open(OpenError& error) override;
    bool receive(int fd, std::string& message, size_t maxLength) override;
    void close(int fd) override;

    // False when no channel is open.
    bool inject(const std::string& message, bool fromKernel = true);
    void failNextOpen(OpenError error) { m_failNext = error; }

  private:
    std::mutex m_mutex;
    int m_readFd = -1;
    int m_writeFd = -1;
    OpenError m_failNext = OpenError::None;
};

IUeventSource& ueventSource();
void setUeventSource(IUeventSource* source);  // nullptr restores the default
EmulatedUeventSource& emulatedUeventSource();

}  // namespace platform
