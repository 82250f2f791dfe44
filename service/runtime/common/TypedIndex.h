#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Small numbers that mean different things are distinct value types, so one cannot be passed
// where another is meant. Arithmetic wraps around in the type's width.

struct SScreenGroupId {
    uint8_t value = 0;
    SScreenGroupId() = default;
    explicit SScreenGroupId(uint8_t v) : value(v) {}
    uint8_t getValue() const { return value; }
    bool operator<(const SScreenGroupId& o) const { return value < o.value; }
    bool operator>(uint8_t v) const { return value > v; }
    bool operator>=(int32_t v) const { return static_cast<int32_t>(value) >= v; }
    bool operator==(const SScreenGroupId& o) const { return value == o.value; }
    bool operator!=(const SScreenGroupId& o) const { return value != o.value; }
    SScreenGroupId operator++(int) {
        SScreenGroupId old = *this;
        ++value;
        return old;
    }
};

struct SOsdId {
    uint8_t value = 0;
    SOsdId() = default;
    explicit SOsdId(uint8_t v) : value(v) {}
    uint8_t getValue() const { return value; }
    bool operator<(const SOsdId& o) const { return value < o.value; }
    bool operator==(const SOsdId& o) const { return value == o.value; }
    bool operator==(int32_t v) const { return static_cast<int32_t>(value) == v; }
    bool operator!=(const SOsdId& o) const { return value != o.value; }
    bool operator!=(int32_t v) const { return static_cast<int32_t>(value) != v; }
    SOsdId operator++(int) {
        SOsdId old = *this;
        ++value;
        return old;
    }
};

struct SAllChipIdx {
    uint8_t value = 0;
    SAllChipIdx() = default;
    explicit SAllChipIdx(uint8_t v) : value(v) {}
    uint8_t getValue() const { return value; }
    bool operator<(const SAllChipIdx& o) const { return value < o.value; }
    bool operator<(int32_t v) const { return static_cast<int32_t>(value) < v; }
    bool operator>(int32_t v) const { return static_cast<int32_t>(value) > v; }
    bool operator==(const SAllChipIdx& o) const { return value == o.value; }
    bool operator==(int32_t v) const { return static_cast<int32_t>(value) == v; }
    bool operator!=(const SAllChipIdx& o) const { return value != o.value; }
    SAllChipIdx operator+(uint8_t v) const { return SAllChipIdx(static_cast<uint8_t>(value + v)); }
    SAllChipIdx operator+(int32_t v) const {
        return SAllChipIdx(static_cast<uint8_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(v)));
    }
    SAllChipIdx operator+(uint64_t v) const { return SAllChipIdx(static_cast<uint8_t>(value + v)); }
};

struct SSameTypeChipIdx {
    uint8_t value = 0;
    SSameTypeChipIdx() = default;
    explicit SSameTypeChipIdx(uint8_t v) : value(v) {}
    uint8_t getValue() const { return value; }
    bool operator<(const SSameTypeChipIdx& o) const { return value < o.value; }
    bool operator==(const SSameTypeChipIdx& o) const { return value == o.value; }
    bool operator==(int32_t v) const { return static_cast<int32_t>(value) == v; }
    bool operator!=(const SSameTypeChipIdx& o) const { return value != o.value; }
    bool operator!=(uint8_t v) const { return value != v; }
    SSameTypeChipIdx operator++(int) {
        SSameTypeChipIdx old = *this;
        ++value;
        return old;
    }
};

struct SFpgaChipPort {
    uint16_t value = 0;
    SFpgaChipPort() = default;
    explicit SFpgaChipPort(uint16_t v) : value(v) {}
    uint16_t getValue() const { return value; }
    // Put into frames to mean every port.
    static constexpr uint16_t getMaxValue() { return 0xFFFF; }
    bool operator<(const SFpgaChipPort& o) const { return value < o.value; }
    bool operator<(uint8_t v) const { return value < v; }
    bool operator<(int32_t v) const { return static_cast<int32_t>(value) < v; }
    bool operator==(const SFpgaChipPort& o) const { return value == o.value; }
    bool operator==(int32_t v) const { return static_cast<int32_t>(value) == v; }
    SFpgaChipPort operator++(int) {
        SFpgaChipPort old = *this;
        ++value;
        return old;
    }
};

struct SGlobalPort {
    uint16_t value = 0;
    SGlobalPort() = default;
    explicit SGlobalPort(uint16_t v) : value(v) {}
    uint16_t getValue() const { return value; }
    // Put into frames to mean every port.
    static constexpr uint16_t getMaxValue() { return 0xFFFF; }
    bool operator<(uint16_t v) const { return value < v; }
    bool operator>=(uint16_t v) const { return value >= v; }
    bool operator==(const SGlobalPort& o) const { return value == o.value; }
    bool operator==(int32_t v) const { return static_cast<int32_t>(value) == v; }
    bool operator!=(const SGlobalPort& o) const { return value != o.value; }
    bool operator!=(int32_t v) const { return static_cast<int32_t>(value) != v; }
    SGlobalPort operator+(const SGlobalPort& o) const {
        return SGlobalPort(static_cast<uint16_t>(value + o.value));
    }
    SGlobalPort operator++(int) {
        SGlobalPort old = *this;
        ++value;
        return old;
    }
};

struct SEchoOutputSlot {
    uint16_t value = 0;
    SEchoOutputSlot() = default;
    explicit SEchoOutputSlot(uint16_t v) : value(v) {}
    uint16_t getValue() const { return value; }
};

struct CframeIntervalMs {
    int32_t value = 0;
    CframeIntervalMs() = default;
    explicit CframeIntervalMs(int32_t v) : value(v) {}
    int32_t getValue() const { return value; }
    CframeIntervalMs operator*(int32_t k) const {
        return CframeIntervalMs(
            static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(k)));
    }
};

struct CFpgaFrameIntervalMs;

struct CframeIntervalUs {
    uint32_t value = 0;
    CframeIntervalUs() = default;
    explicit CframeIntervalUs(uint32_t v) : value(v) {}
    uint32_t getValue() const { return value; }
    CframeIntervalMs toMs() const { return CframeIntervalMs(static_cast<int32_t>(value / 1000u)); }
    CframeIntervalUs& operator=(const CframeIntervalMs& ms) {
        value = static_cast<uint32_t>(ms.getValue()) * 1000u;
        return *this;
    }
    inline CframeIntervalUs& operator=(const CFpgaFrameIntervalMs& b);
};

// The waiting time as the one byte of an FPGA frame: values of 256 ms or more keep their low byte.
struct CFpgaFrameIntervalMs {
    uint8_t value = 0;
    CFpgaFrameIntervalMs() = default;
    explicit CFpgaFrameIntervalMs(uint8_t v) : value(v) {}
    uint8_t getValue() const { return value; }
    CFpgaFrameIntervalMs& operator=(const CframeIntervalUs& us) {
        value = static_cast<uint8_t>((us.getValue() / 1000u) & 0xFFu);
        return *this;
    }
    CFpgaFrameIntervalMs& operator=(const CframeIntervalMs& ms) {
        value = static_cast<uint8_t>(static_cast<uint32_t>(ms.getValue()) & 0xFFu);
        return *this;
    }
};

inline CframeIntervalUs& CframeIntervalUs::operator=(const CFpgaFrameIntervalMs& b) {
    value = static_cast<uint32_t>(b.getValue()) * 1000u;
    return *this;
}

namespace std {
template <>
struct hash<SGlobalPort> {
    size_t operator()(const SGlobalPort& p) const noexcept { return p.getValue(); }
};
}  // namespace std
