#include "platform/USBPlatform.h"

#include <vector>

CUSBPlatform::CUSBPlatform() : m_backend(platform::usbBackend()) {
    m_backend.init();
}

CUSBPlatform::~CUSBPlatform() {
    DoClose();
    m_backend.exit();
}

bool CUSBPlatform::open(int vendorId, int productId) {
    return DoOpen(nullptr, vendorId, productId);
}

bool CUSBPlatform::DoOpen(const wchar_t* /*path*/, int vendorId, int productId) {
    DoClose();
    m_vendorId = vendorId;
    m_productId = productId;
    m_handle = m_backend.open(vendorId, productId);
    if (m_handle == nullptr) {
        return false;
    }
    if (m_handle->claimInterface(kInterface)) {
        return true;
    }
    return m_handle->detachKernelDriver(kInterface) && m_handle->claimInterface(kInterface);
}

int CUSBPlatform::transfer(unsigned char endpoint, unsigned char* data, int length, int timeoutMs) {
    if (m_handle == nullptr) {
        return -1;
    }
    int transferred = 0;
    // A transfer that timed out after moving part of the data counts as failed as well.
    return m_handle->bulkTransfer(endpoint, data, length, timeoutMs, transferred) == 0 ? transferred : -1;
}

int CUSBPlatform::send(unsigned char* data, int length, int timeoutMs) {
    return transfer(kEndpointOut, data, length, timeoutMs);
}

int CUSBPlatform::recv(unsigned char* buffer, int size, int timeoutMs) {
    return transfer(kEndpointIn, buffer, size, timeoutMs);
}

bool CUSBPlatform::CancelWriteRead() {
    DoCancelWrite();
    return DoCancelRead();
}

bool CUSBPlatform::GetbOpen() {
    return m_backend.open(m_vendorId, m_productId) != nullptr;
}

void CUSBPlatform::DoClose() {
    if (m_handle != nullptr) {
        m_handle->releaseInterface(kInterface);
        m_handle.reset();
    }
}

bool CUSBPlatform::isConnected(int vendorId, int productId) {
    platform::IUsbBackend& backend = platform::usbBackend();
    if (!backend.init()) {
        return false;
    }
    std::vector<platform::UsbDeviceId> ids;
    bool found = false;
    if (backend.listDevices(ids)) {
        for (const auto& id : ids) {
            if (id.vendorId == vendorId && id.productId == productId) {
                found = true;
                break;
            }
        }
    }
    backend.exit();
    return found;
}

bool CUSBPlatform::IsSenderUSBConnected() {
    return isConnected(kVendorId, kSenderProductId);
}

bool CUSBPlatform::IsProcessorUSBConnected() {
    return isConnected(kVendorId, kProcessorProductId);
}

bool CCOMPlatform::open() {
    close();
    m_open = doOpen();
    return m_open;
}

int CCOMPlatform::send(unsigned char* /*data*/, int /*length*/, int /*timeoutMs*/) {
    return -1;
}

int CCOMPlatform::recv(unsigned char* /*buffer*/, int /*size*/, int /*timeoutMs*/) {
    return -1;
}

bool CCOMPlatform::close() {
    doClose();
    m_open = false;
    m_name.clear();
    return true;
}
