#include "core/factory/CBaseFrameFactory.h"

#include <cstdio>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"

namespace {
constexpr size_t kHostNameBytes = 3;
constexpr size_t kFpgaTypeOffset = 16;
constexpr size_t kFpgaSubTypeOffset = 17;
constexpr uint8_t kFpgaTypeWithSubType = 0x08;
}  // namespace

std::string CBaseFrameFactory::frameCls(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        return {};
    }
    char suffix[16] = {};
    const uint8_t* d = frame->data.get();
    uint64_t n = d != nullptr ? frame->bufferSize : 0;
    switch (frame->channelType) {
        case FrameChannelType_HTA_LAN:
        case FrameChannelType_HTA_USB:
        case FrameChannelType_HTA_RS232:
        case FrameChannelType_FATA_RS232:
        case FrameChannelType_LATA_RS232:
            if (n < kHostNameBytes) {
                spdlog::warn("{}: host frame of {} bytes has no command", TAG, n);
                return {};
            }
            std::snprintf(suffix, sizeof(suffix), "%02x%02x%02x", d[1], d[0], d[2]);
            return std::string("CHostToArmFrame") + suffix;
        case FrameChannelType_FTA_SPI:
        case FrameChannelType_FTA_LAN:
        case FrameChannelType_ARM_IIC7:
            if (n < kFpgaTypeOffset + 1) {
                return "CFpgaToArmFrame00";
            }
            if (d[kFpgaTypeOffset] == kFpgaTypeWithSubType) {
                std::snprintf(suffix, sizeof(suffix), "08%02x",
                              n > kFpgaSubTypeOffset ? d[kFpgaSubTypeOffset] : 0);
            } else {
                std::snprintf(suffix, sizeof(suffix), "%02x", d[kFpgaTypeOffset]);
            }
            return std::string("CFpgaToArmFrame") + suffix;
        default:
            spdlog::warn("Unknown FrameType, simulator ??");
            return {};
    }
}

std::shared_ptr<CBaseFrame> CBaseFrameFactory::createFrame(const std::shared_ptr<SFrameWrapper>& frame) {
    std::string name = frameCls(frame);
    spdlog::debug("{}/{}: {}", TAG, "createFrame", name);
    return CObjectFactory::createSharedPtrObject<CBaseFrame>(name);
}
