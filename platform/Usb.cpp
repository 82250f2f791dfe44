#include "platform/Usb.h"

#include <libusb.h>

#include <algorithm>

#include "platform/DeviceRoot.h"

namespace platform {

namespace {

class LibusbHandle : public IUsbDeviceHandle {
  public:
    explicit LibusbHandle(libusb_device_handle* h) : m_handle(h) {}
    ~LibusbHandle() override { libusb_close(m_handle); }
    bool claimInterface(int iface) override { return libusb_claim_interface(m_handle, iface) == 0; }
    bool detachKernelDriver(int iface) override { return libusb_detach_kernel_driver(m_handle, iface) == 0; }
    void releaseInterface(int iface) override { libusb_release_interface(m_handle, iface); }
    int bulkTransfer(uint8_t endpoint, uint8_t* data, int length, int timeoutMs, int& transferred) override {
        transferred = 0;
        return libusb_bulk_transfer(m_handle, endpoint, data, length, &transferred,
                                    static_cast<unsigned>(timeoutMs));
    }

  private:
    libusb_device_handle* m_handle;
};

}  // namespace

bool LibusbBackend::init() {
    return libusb_init(nullptr) == 0;
}

void LibusbBackend::exit() {
    libusb_exit(nullptr);
}

std::unique_ptr<IUsbDeviceHandle> LibusbBackend::open(int vendorId, int productId) {
    libusb_device_handle* h = libusb_open_device_with_vid_pid(nullptr, static_cast<uint16_t>(vendorId),
                                                              static_cast<uint16_t>(productId));
    if (h == nullptr) {
        return nullptr;
    }
    return std::make_unique<LibusbHandle>(h);
}

bool LibusbBackend::listDevices(std::vector<UsbDeviceId>& out) {
    libusb_device** list = nullptr;
    ssize_t n = libusb_get_device_list(nullptr, &list);
    if (n < 0) {
        return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0) {
            out.push_back({d.idVendor, d.idProduct});
        }
    }
    libusb_free_device_list(list, 1);
    return true;
}

class EmulatedUsbHandle : public IUsbDeviceHandle {
  public:
    EmulatedUsbHandle(EmulatedUsbBackend& owner, std::shared_ptr<EmulatedUsbBackend::Device> d)
        : m_owner(owner), m_device(std::move(d)) {}
    ~EmulatedUsbHandle() override {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        --m_owner.m_openHandles;
    }
    bool claimInterface(int iface) override {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        if (iface != 0 || m_device->kernelDriverAttached) {
            return false;
        }
        m_device->claimed = true;
        return true;
    }
    bool detachKernelDriver(int iface) override {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        m_device->kernelDriverAttached = false;
        return iface == 0;
    }
    void releaseInterface(int /*iface*/) override {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        m_device->claimed = false;
    }
    int bulkTransfer(uint8_t endpoint, uint8_t* data, int length, int /*timeoutMs*/,
                     int& transferred) override {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        transferred = 0;
        if (!m_device->claimed) {
            return EmulatedUsbBackend::kNoDevice;
        }
        if ((endpoint & 0x80) == 0) {
            m_device->written.emplace_back(data, data + length);
            transferred = length;
            return 0;
        }
        if (m_device->answers.empty()) {
            return EmulatedUsbBackend::kTimeout;
        }
        const auto answer = std::move(m_device->answers.front());
        m_device->answers.pop_front();
        transferred = std::min(length, static_cast<int>(answer.size()));
        std::copy(answer.begin(), answer.begin() + transferred, data);
        return 0;
    }

  private:
    EmulatedUsbBackend& m_owner;
    std::shared_ptr<EmulatedUsbBackend::Device> m_device;
};

std::shared_ptr<EmulatedUsbBackend::Device> EmulatedUsbBackend::plug(int vendorId, int productId,
                                                                     bool kernelDriverAttached) {
    auto d = std::make_shared<Device>();
    d->id = {vendorId, productId};
    d->kernelDriverAttached = kernelDriverAttached;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back(d);
    return d;
}

void EmulatedUsbBackend::unplugAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.clear();
}

int EmulatedUsbBackend::openHandles() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openHandles;
}

bool EmulatedUsbBackend::init() {
    return true;
}

void EmulatedUsbBackend::exit() {}

std::unique_ptr<IUsbDeviceHandle> EmulatedUsbBackend::open(int vendorId, int productId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& d : m_devices) {
        if (d->id.vendorId == vendorId && d->id.productId == productId) {
            ++m_openHandles;
            return std::make_unique<EmulatedUsbHandle>(*this, d);
        }
    }
    return nullptr;
}

bool EmulatedUsbBackend::listDevices(std::vector<UsbDeviceId>& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& d : m_devices) {
        out.push_back(d->id);
    }
    return true;
}

namespace {
IUsbBackend* g_override = nullptr;
}

IUsbBackend& usbBackend() {
    if (g_override != nullptr) {
        return *g_override;
    }
    if (isEmulated()) {
        static EmulatedUsbBackend emulated;
        return emulated;
    }
    static LibusbBackend real;
    return real;
}

void setUsbBackend(IUsbBackend* backend) {
    g_override = backend;
}

}  // namespace platform
