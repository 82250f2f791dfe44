#include "core/frame/SFrameWrapper.h"

#include <cstdio>

namespace {
std::atomic<uint64_t> nFrameKey{0};
}

SFrameWrapper::SFrameWrapper() : frameKey(++nFrameKey) {}

SFrameWrapper::~SFrameWrapper() {
    bufferSize = 0;
    interface = tagSInterface{};
}

uint8_t* SFrameWrapper::allocate(size_t size) {
    data.reset(new uint8_t[size == 0 ? 1 : size]());
    bufferSize = size;
    return data.get();
}

void SFrameWrapper::assign(const uint8_t* bytes, size_t size) {
    uint8_t* p = allocate(size);
    if (size > 0 && bytes != nullptr) {
        std::memcpy(p, bytes, size);
    }
}

std::string SFrameWrapper::channelTypeToString(EFrameChannelType type) {
    switch (type) {
        case FrameChannelType_FTA_SPI:
            return "FrameChannelType_FTA_SPI";
        case FrameChannelType_HTA_LAN:
            return "FrameChannelType_HTA_LAN";
        case FrameChannelType_HTA_USB:
            return "FrameChannelType_HTA_USB";
        case FrameChannelType_HTA_RS232:
            return "FrameChannelType_HTA_RS232";
        case FrameChannelType_FATA_RS232:
            return "FrameChannelType_FATA_RS232";
        case FrameChannelType_FTA_LAN:
            return "FrameChannelType_FTA_LAN";
        case FrameChannelType_ATF_SPI:
            return "FrameChannelType_ATF_SPI";
        case FrameChannelType_ATF_LAN:
            return "FrameChannelType_ATF_LAN";
        case FrameChannelType_ATH_LAN:
            return "FrameChannelType_ATH_LAN";
        case FrameChannelType_ATH_USB:
            return "FrameChannelType_ATH_USB";
        case FrameChannelType_ATH_RS232:
            return "FrameChannelType_ATH_RS232";
        case FrameChannelType_ATFA_RS232:
            return "FrameChannelType_ATFA_RS232";
        case FrameChannelType_LATA_RS232:
            return "FrameChannelType_LATA_RS232";
        case FrameChannelType_ATLA_RS232:
            return "FrameChannelType_ATLA_RS232";
        case FrameChannelType_COUNT:
            return "FrameChannelType_COUNT";
        case FrameChannelType_COMPOSITE:
            return "FrameChannelType_COMPOSITE";
        case FrameChannelType_UNKNOW:
            return "FrameChannelType_UNKNOW";
        default:
            return "channelType_XXXXXXXXXXXXXXXX";
    }
}

std::string SFrameWrapper::ctlTypeToString(EFrameControlType type) {
    switch (type) {
        case FrameControlType_UPGRADE_ATFA_RS232:
            return "FrameControlType_UPGRADE_ATFA_RS232";
        case FrameControlType_DETECTRCV_AUTOMATIC:
            return "FrameControlType_DETECTRCV_AUTOMATIC";
        case FrameControlType_TRANSPARENT_RCV:
            return "FrameControlType_TRANSPARENT_RCV";
        case FrameControlType_INTERRUPT_RCV:
            return "FrameControlType_INTERRUPT_RCV";
        case FrameControlType_UNKNOWN:
            return "FrameControlType_UNKNOWN";
        default:
            return "FrameControlType_XXXXX";
    }
}

std::string SFrameWrapper::toString() const {
    char head[kToStringHeadSize];
    std::string key = std::to_string(frameKey);
    std::string board = std::to_string(boardType);
    std::snprintf(head, sizeof(head),
                  "info : %s bufferSize %ld channelType %s controlType %s tm %ld time %ld  interval %ld "
                  "boardType %s slot %ld unsharedBandwithChipIdx %ld",
                  key.c_str(), static_cast<long>(bufferSize), channelTypeToString(channelType).c_str(),
                  ctlTypeToString(ctlType).c_str(), static_cast<long>(tm), static_cast<long>(time),
                  static_cast<long>(interval.getValue()), board.c_str(), static_cast<long>(slot),
                  static_cast<long>(unsharedBandwithChipIdx));
    return std::string(head) + " debug: " + tag;
}
