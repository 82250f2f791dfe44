#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/common/TypedIndex.h"

struct bufferevent;

// Channel and direction of a frame (HTA host to ARM, ATH ARM to host, FTA FPGA to ARM, ATF ARM
// to FPGA, FATA/ATFA front panel, LATA/ATLA light board).
enum EFrameChannelType : int32_t {
    FrameChannelType_UNKNOW = -1,
    FrameChannelType_FTA_SPI = 0,
    FrameChannelType_HTA_LAN = 1,
    FrameChannelType_HTA_USB = 2,
    FrameChannelType_HTA_RS232 = 3,
    FrameChannelType_FATA_RS232 = 4,
    FrameChannelType_FTA_LAN = 5,
    FrameChannelType_ATF_SPI = 6,
    FrameChannelType_ATF_LAN = 7,
    FrameChannelType_ATH_LAN = 8,
    FrameChannelType_ATH_USB = 9,
    FrameChannelType_ATH_RS232 = 10,
    FrameChannelType_ATFA_RS232 = 11,
    FrameChannelType_LATA_RS232 = 13,
    FrameChannelType_ATLA_RS232 = 14,
    // The I2C bus 7 device; it has no text name.
    FrameChannelType_ARM_IIC7 = 15,
    FrameChannelType_COUNT = 16,
    FrameChannelType_COMPOSITE = 255,
};

enum EFrameControlType : int32_t {
    FrameControlType_UNKNOWN = -1,
    FrameControlType_UPGRADE_ATFA_RS232 = 0,
    FrameControlType_DETECTRCV_AUTOMATIC = 1,
    FrameControlType_TRANSPARENT_RCV = 2,
    FrameControlType_INTERRUPT_RCV = 3,
};

// Kind of host client on a TCP connection, declared by the client itself (command 008200).
enum tagEInterfaceSource : uint8_t {
    EInterfaceSource_Unknown = 0,
    EInterfaceSource_PreviewEcho = 7,
    EInterfaceSource_OtherTrellanService = 13,
    EInterfaceSource_PreviewEchoSecond = 14,
    EInterfaceSource_TransparentRcv = 16,
    EInterfaceSource_Undeclared = 255,
};

// Connection a frame came from or goes to; copied whole into answers and pushes.
struct tagSInterface {
    static constexpr size_t kAddrSize = 16;

    int64_t fd = 0;
    uint8_t addr[kAddrSize] = {};
    bufferevent* bev = nullptr;
    uint64_t source = 0;  // a tagEInterfaceSource in the low byte
    // Serial number of the host TCP connection (0 when none): a buffered event's address may be
    // reused by a later connection, this number never is.
    uint64_t connection = 0;

    bool operator==(const tagSInterface& o) const {
        return fd == o.fd && std::memcmp(addr, o.addr, kAddrSize) == 0 && bev == o.bev &&
               source == o.source && connection == o.connection;
    }
    bool operator!=(const tagSInterface& o) const { return !(*this == o); }
    bool operator<(const tagSInterface& o) const {
        if (fd != o.fd) {
            return fd < o.fd;
        }
        int c = std::memcmp(addr, o.addr, kAddrSize);
        if (c != 0) {
            return c < 0;
        }
        if (bev != o.bev) {
            return std::less<bufferevent*>()(bev, o.bev);
        }
        if (connection != o.connection) {
            return connection < o.connection;
        }
        return source < o.source;
    }
    tagEInterfaceSource getSource() const { return static_cast<tagEInterfaceSource>(source & 0xFFu); }
};

// One frame with its channel, connection and pacing attributes. Always held by shared pointer.
struct SFrameWrapper {
    static constexpr size_t kToStringHeadSize = 1024;

    tagSInterface interface {};
    EFrameChannelType channelType = FrameChannelType_UNKNOW;
    EFrameControlType ctlType = FrameControlType_UNKNOWN;
    int32_t priority = 1;
    int64_t time = 0;
    int64_t tm = 0;
    CframeIntervalUs interval{};
    CframeIntervalUs previousInterval{};
    uint8_t isDelayFrame = 0;
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint64_t frameKey = 0;
    uint8_t unsharedBandwithChipIdx = 0;
    std::unique_ptr<uint8_t[]> data;
    uint64_t bufferSize = 0;
    int32_t sendEnable = 1;
    std::string tag;

    SFrameWrapper();
    ~SFrameWrapper();
    SFrameWrapper(const SFrameWrapper&) = delete;
    SFrameWrapper& operator=(const SFrameWrapper&) = delete;

    // Replaces the bytes with a zeroed buffer of exactly `size` bytes.
    uint8_t* allocate(size_t size);
    // Replaces the bytes with a copy of `size` bytes.
    void assign(const uint8_t* bytes, size_t size);

    std::string toString() const;
    static std::string channelTypeToString(EFrameChannelType type);
    static std::string ctlTypeToString(EFrameControlType type);
};

using SFrameWrapperPtr = std::shared_ptr<SFrameWrapper>;
