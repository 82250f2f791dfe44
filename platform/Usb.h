#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// One opened USB device: interface claims and synchronous bulk transfers.
class IUsbDeviceHandle {
  public:
    virtual ~IUsbDeviceHandle() = default;
    virtual bool claimInterface(int iface) = 0;
    virtual bool detachKernelDriver(int iface) = 0;
    virtual void releaseInterface(int iface) = 0;
    // 0 on success (transferred set), a negative libusb-style code otherwise (transferred may
    // still hold what moved before a time-out).
    virtual int bulkTransfer(uint8_t endpoint, uint8_t* data, int length, int timeoutMs,
                             int& transferred) = 0;
};

struct UsbDeviceId {
    int vendorId = 0;
    int productId = 0;
};

// The USB facility: libusb on a real machine, scripted devices in emulation.
class IUsbBackend {
  public:
    virtual ~IUsbBackend() = default;
    virtual bool init() = 0;  // pairs with one exit()
    virtual void exit() = 0;
    virtual std::unique_ptr<IUsbDeviceHandle> open(int vendorId, int productId) = 0;
    // The ids of every device whose descriptor could be read; false when the list failed.
    virtual bool listDevices(std::vector<UsbDeviceId>& out) = 0;
};

class LibusbBackend : public IUsbBackend {
  public:
    bool init() override;
    void exit() override;
    std::unique_ptr<IUsbDeviceHandle> open(int vendorId, int productId) override;
    bool listDevices(std::vector<UsbDeviceId>& out) override;
};

// Devices plugged in by tests. Each has one bulk OUT endpoint whose transfers are recorded and one
// bulk IN endpoint that returns scripted answers in order (a time-out when none is left).
class EmulatedUsbBackend : public IUsbBackend {
  public:
    struct Device {
        UsbDeviceId id;
        bool kernelDriverAttached = false;
        bool claimed = false;
        std::vector<std::vector<uint8_t>> written;  // OUT transfers, in order
        std::deque<std::vector<uint8_t>> answers;   // IN transfers still to give
    };
    static constexpr int kTimeout = -7;  // as libusb reports a time-out
    static constexpr int kNoDevice = -4;

    std::shared_ptr<Device> plug(int vendorId, int productId, bool kernelDriverAttached = false);
    void unplugAll();
    int openHandles() const;

    bool init() override;
    void exit() override;
    std::unique_ptr<IUsbDeviceHandle> open(int vendorId, int productId) override;
    bool listDevices(std::vector<UsbDeviceId>& out) override;

    std::mutex& mutex() { return m_mutex; }

  private:
    friend class EmulatedUsbHandle;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Device>> m_devices;
    int m_openHandles = 0;
};

// The process-wide backend: emulated when the platform is, else libusb.
IUsbBackend& usbBackend();
void setUsbBackend(IUsbBackend* backend);  // nullptr restores the default

}  // namespace platform
