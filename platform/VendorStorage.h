#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Small numbered items of the system-on-chip's vendor storage ("/dev/vendor_storage"). The device
// service and the maintenance daemon share item 15 (power-on settings).
//
// Every write stores one 32-byte item: the caller's bytes, then zeros. The emulated store keeps
// each item as a raw file "<root>/emulated/vendor_storage/<id>.bin" holding exactly the item's
// bytes, so the maintenance daemon's emulation reads the same files.
constexpr size_t kVendorItemSize = 32;

enum class VendorResult {
    Ok,
    NoDevice,  // the node cannot be opened
    Failed,    // the driver refused the request (for instance an item never written)
};

class IVendorStorage {
  public:
    virtual ~IVendorStorage() = default;
    // On Ok, data holds the item's bytes (as many as the driver reports, at most the request's
    // data area).
    virtual VendorResult read(uint16_t id, std::vector<uint8_t>& data) = 0;
    // Stores the first min(length, 32) bytes followed by zeros.
    virtual VendorResult write(uint16_t id, const uint8_t* data, size_t length) = 0;
};

// Real driver: one ioctl request of 2,048 bytes per call, opened and closed per call.
class RealVendorStorage : public IVendorStorage {
  public:
    VendorResult read(uint16_t id, std::vector<uint8_t>& data) override;
    VendorResult write(uint16_t id, const uint8_t* data, size_t length) override;

    // The request record (little-endian): tag, id, length, zero-filled data area.
    static constexpr size_t kRequestSize = 2048;
    static constexpr size_t kHeaderSize = 8;
    static constexpr uint32_t kRequestTag = 0x56524551;
    static std::vector<uint8_t> buildRequest(uint16_t id, const uint8_t* data, size_t length);
};

class EmulatedVendorStorage : public IVendorStorage {
  public:
    VendorResult read(uint16_t id, std::vector<uint8_t>& data) override;
    VendorResult write(uint16_t id, const uint8_t* data, size_t length) override;

    // Tests take the node away to see the service's behaviour without a driver.
    void setAvailable(bool available) { m_available = available; }
    static std::string itemPath(uint16_t id);

  private:
    bool m_available = true;
};

// Real when the node exists and the platform is not emulated, emulated otherwise.
IVendorStorage& vendorStorage();
void setVendorStorage(IVendorStorage* storage);  // nullptr restores the default

}  // namespace platform
