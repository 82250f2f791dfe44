#pragma once

#include <string>

#include <spdlog/spdlog.h>

#include "common/proto/QRDPDMsgData.h"

// The request message of a record: decoded from `data`, encoded back with its output part.
namespace pdhandler {

constexpr int32_t kDevice = 0;
// Library calls that take a device list name the one local processor.
inline const int32_t kDeviceList[1] = {kDevice};
constexpr int32_t kDeviceListCount = 1;
constexpr const char* kSuccessText = "Success";

template <class Req>
bool decode(const std::string& data, Req& request, const std::string& name = Req::descriptor()->name()) {
    if (!request.ParseFromString(data)) {
        spdlog::error("Failed to parse {}", name);
        return false;
    }
    return true;
}

// An encoding failure leaves the sender's bytes in place.
template <class Req>
void encode(const Req& request, std::string& data, const std::string& name = Req::descriptor()->name()) {
    std::string out;
    if (!request.SerializeToString(&out)) {
        spdlog::error("Failed to serialize {} response", name);
        return;
    }
    data = std::move(out);
}

struct Outcome {
    int32_t code;
    std::string message;
};

inline Outcome success() {
    return {20000, kSuccessText};
}

}  // namespace pdhandler
