#include "platform/VendorStorage.h"

#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"
#include "platform/DeviceRoot.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kVendorNode = "/dev/vendor_storage";
constexpr size_t kIdOffset = 4;
constexpr size_t kLengthOffset = 6;
// Write-direction requests of type 'v', numbers 1 (read an item) and 2 (write one), size 4.
constexpr unsigned long kReadRequest = 0x40047601;
constexpr unsigned long kWriteRequest = 0x40047602;

std::mutex g_emuMutex;
std::atomic<IVendorStorage*> g_storage{nullptr};

}  // namespace

std::vector<uint8_t> RealVendorStorage::buildRequest(uint16_t id, const uint8_t* data, size_t length) {
    std::vector<uint8_t> req(kRequestSize, 0);
    bytes::putLE32(req.data(), kRequestTag);
    bytes::putLE16(req.data() + kIdOffset, id);
    bytes::putLE16(req.data() + kLengthOffset, static_cast<uint16_t>(kVendorItemSize));
    if (data != nullptr) {
        std::copy_n(data, std::min(length, kVendorItemSize), req.begin() + kHeaderSize);
    }
    return req;
}

VendorResult RealVendorStorage::read(uint16_t id, std::vector<uint8_t>& data) {
    data.clear();
    int fd = ::open(devicePath(kVendorNode).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return VendorResult::NoDevice;
    }
    auto req = buildRequest(id, nullptr, 0);
    int rc = ::ioctl(fd, kReadRequest, req.data());
    ::close(fd);
    if (rc < 0) {
        return VendorResult::Failed;
    }
    // The driver leaves the item's length in the request; never trust it past the data area.
    size_t len = std::min<size_t>(bytes::getLE16(req.data() + kLengthOffset), kRequestSize - kHeaderSize);
    data.assign(req.begin() + kHeaderSize, req.begin() + kHeaderSize + len);
    return VendorResult::Ok;
}

VendorResult RealVendorStorage::write(uint16_t id, const uint8_t* data, size_t length) {
    int fd = ::open(devicePath(kVendorNode).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return VendorResult::NoDevice;
    }
    auto req = buildRequest(id, data, length);
    int rc = ::ioctl(fd, kWriteRequest, req.data());
    ::close(fd);
    return rc < 0 ? VendorResult::Failed : VendorResult::Ok;
}

std::string EmulatedVendorStorage::itemPath(uint16_t id) {
    return emulatedStateDir() + "/vendor_storage/" + std::to_string(id) + ".bin";
}

VendorResult EmulatedVendorStorage::read(uint16_t id, std::vector<uint8_t>& data) {
    data.clear();
    if (!m_available) {
        return VendorResult::NoDevice;
    }
    std::lock_guard<std::mutex> lock(g_emuMutex);
    std::string content;
    // Like the driver: an item never written cannot be read.
    if (!readWholeFile(itemPath(id), content)) {
        return VendorResult::Failed;
    }
    content.resize(kVendorItemSize, '\0');
    data.assign(content.begin(), content.end());
    return VendorResult::Ok;
}

VendorResult EmulatedVendorStorage::write(uint16_t id, const uint8_t* data, size_t length) {
    if (!m_available) {
        return VendorResult::NoDevice;
    }
    std::string item(kVendorItemSize, '\0');
    if (data != nullptr) {
        std::copy_n(data, std::min(length, kVendorItemSize), item.begin());
    }
    std::lock_guard<std::mutex> lock(g_emuMutex);
    return writeFileAtomic(itemPath(id), item, 0600) ? VendorResult::Ok : VendorResult::Failed;
}

IVendorStorage& vendorStorage() {
    IVendorStorage* s = g_storage.load();
    if (s != nullptr) {
        return *s;
    }
    struct stat st {};
    if (isEmulated() || ::stat(devicePath(kVendorNode).c_str(), &st) != 0) {
        static EmulatedVendorStorage emulated;
        return emulated;
    }
    static RealVendorStorage real;
    return real;
}

void setVendorStorage(IVendorStorage* storage) {
    g_storage.store(storage);
}

}  // namespace platform
