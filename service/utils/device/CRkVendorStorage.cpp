#include "utils/device/CRkVendorStorage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/VendorStorage.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = -1;

int firstByte(const std::vector<uint8_t>& data, size_t index) {
    return index < data.size() ? data[index] : 0;
}

int resultCode(platform::VendorResult r) {
    return r == platform::VendorResult::Ok ? 0 : -1;
}

}  // namespace

int CRkVendorStorage::readVendorStorage(EVendorType item, unsigned char* destination, unsigned short size) {
    if (destination != nullptr) {
        std::memset(destination, 0, size);
    }
    std::vector<uint8_t> data;
    auto result = platform::vendorStorage().read(static_cast<uint16_t>(item), data);
    if (result == platform::VendorResult::NoDevice) {
        std::printf("open /dev/vendor_storage error");
        std::fflush(stdout);
        return kFailed;
    }
    if (result == platform::VendorResult::Ok && destination != nullptr) {
        std::copy_n(data.begin(), std::min<size_t>(data.size(), size), destination);
    }
    std::printf("1 CRkVendorStorage::readVendorStorage ret %d %d %d\n", resultCode(result),
                firstByte(data, 0), firstByte(data, 1));
    std::fflush(stdout);
    // The caller must not take a zero-filled buffer for the stored settings.
    return result == platform::VendorResult::Ok ? kOk : kFailed;
}

int CRkVendorStorage::writeVendorStorage(EVendorType item, unsigned char* source, unsigned short length) {
    size_t used = source == nullptr ? 0 : std::min<size_t>(length, platform::kVendorItemSize);
    auto result = platform::vendorStorage().write(static_cast<uint16_t>(item), source, used);
    if (result == platform::VendorResult::NoDevice) {
        std::printf("open /dev/vendor_storage error");
        std::fflush(stdout);
        return kFailed;
    }
    std::printf("1 CRkVendorStorage::writeVendorStorage ret %d %d %d\n", resultCode(result),
                used > 0 ? source[0] : 0, used > 1 ? source[1] : 0);
    std::fflush(stdout);
    return result == platform::VendorResult::Ok ? kOk : kFailed;
}
