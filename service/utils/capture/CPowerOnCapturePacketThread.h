#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/CommandRunner.h"
#include "runtime/thread/IBaseThread.h"

// Records the traffic of the second Ethernet port and of the loopback interface with tcpdump
// (service staff switch it on through the debug configuration) and restarts the recording
// whenever the second Ethernet link goes down.
class CPowerOnCapturePacketThread : public IBaseThread {
  public:
    static constexpr const char* kInterface = "eth2";
    static constexpr size_t kMaxDatagram = 4096;
    static constexpr int kReceivePollMs = 100;  // a stop request is seen within this time

    CPowerOnCapturePacketThread();
    ~CPowerOnCapturePacketThread() override;

    void startTcpdump();
    void stopTcpdump();
    bool initSocket();
    void stopThread();
    bool threadIsPaused() const { return !threadIsRunning(); }

    // One datagram of link messages (what ThreadRun receives from the kernel).
    void handleLinkDatagram(const uint8_t* data, size_t length);
    // Interface index by name (tests give their own table).
    void setInterfaceIndexLookup(std::function<unsigned(const std::string&)> lookup);

    int eth2Pid() const;
    int loPid() const;

  protected:
    void preRun() override;
    void ThreadRun() override;

  private:
    std::unique_ptr<platform::IProcess> startCapture(const std::string& interfaceName,
                                                     const std::string& file);
    void stopCapture(const char* name, std::unique_ptr<platform::IProcess>& process);
    void closeSocket();

    std::unique_ptr<platform::IProcess> m_eth2Capture;
    std::unique_ptr<platform::IProcess> m_loCapture;
    int m_netlinkSocket = 0;
    std::function<unsigned(const std::string&)> m_ifIndex;
    mutable std::mutex m_captureMutex;
};
