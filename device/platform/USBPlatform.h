#pragma once

#include <memory>
#include <string>

#include "platform/Usb.h"

// One claimed USB device with one bulk OUT and one bulk IN endpoint, through the platform's USB
// backend (libusb on a machine with the device, scripted devices in emulation).
class CUSBPlatform {
  public:
    static constexpr int kVendorId = 0x0483;
    static constexpr int kSenderProductId = 0x5710;
    static constexpr int kProcessorProductId = 0x4810;
    static constexpr unsigned char kEndpointOut = 0x01;
    static constexpr unsigned char kEndpointIn = 0x81;
    static constexpr int kInterface = 0;

    CUSBPlatform();
    ~CUSBPlatform();
    CUSBPlatform(const CUSBPlatform&) = delete;
    CUSBPlatform& operator=(const CUSBPlatform&) = delete;

    bool open(int vendorId, int productId);
    bool DoOpen(const wchar_t* path, int vendorId, int productId);
    int send(unsigned char* data, int length, int timeoutMs);
    int recv(unsigned char* buffer, int size, int timeoutMs);
    bool CancelWriteRead();
    bool GetbOpen();
    void DoClose();

    static bool IsSenderUSBConnected();
    static bool IsProcessorUSBConnected();

  private:
    int transfer(unsigned char endpoint, unsigned char* data, int length, int timeoutMs);
    bool DoCancelWrite() const { return m_handle != nullptr; }
    bool DoCancelRead() const { return m_handle != nullptr; }
    static bool isConnected(int vendorId, int productId);

    platform::IUsbBackend& m_backend;
    std::unique_ptr<platform::IUsbDeviceHandle> m_handle;
    int m_vendorId = 0;
    int m_productId = 0;
};

// The serial-port counterpart; a stub that never opens on this system.
class CCOMPlatform {
  public:
    CCOMPlatform() = default;
    ~CCOMPlatform() { doClose(); }
    bool open();
    int send(unsigned char* data, int length, int timeoutMs);
    int recv(unsigned char* buffer, int size, int timeoutMs);
    bool isOpen() const { return m_open; }
    bool isCOMConnect() const { return true; }
    bool close();

  private:
    bool doOpen() { return false; }
    void doClose() { m_handle = nullptr; }
    void* m_handle = nullptr;
    std::string m_name;
    bool m_open = false;
};
