#include "utils/device/it6805.h"

#include <spdlog/spdlog.h>

#include "core/channel/CIICBase.h"

std::array<uint8_t, kRK3399InputVideoInfoSize> g_RK3399inputVideoInfo{};

namespace {
bool g_reset = false;
}  // namespace

void it6805() {
    if (!g_reset) {
        g_reset = true;
        g_RK3399inputVideoInfo.fill(0);
        // The receiver sits on the main board's bus 7 beside the power controller.
        if (!CSingleton<CIIC7>::getInstance().isOpen()) {
            spdlog::warn("it6805: the receiver's bus is not open yet");
        }
    }
}
