#pragma once

#include <cstddef>
#include <cstdint>

#include "module/subBoard/base/SubBoardDefine.h"
#include "platform/ByteOrder.h"

namespace F2A {

// One record of the FPGA board-status frame, read in place: a 32-byte common header and the
// board-type specific video information. The view never reads past `size` bytes (the record's
// own length, already checked against what the frame holds); bytes beyond it read as 0.
struct tagSBoardInfo {
    static constexpr size_t kCommonSize = 32;
    static constexpr size_t kLenOffset = 0;
    static constexpr size_t kSlotOffset = 2;
    static constexpr size_t kStatusOffset = 4;
    static constexpr size_t kKindOffset = 6;
    static constexpr size_t kBoardTypeOffset = 8;
    static constexpr size_t kChipIdxOffset = 9;
    static constexpr size_t kMinorOffset = 10;
    static constexpr size_t kMajorOffset = 11;
    static constexpr size_t kProgramLenOffset = 12;
    static constexpr size_t kLenRemainderOffset = 14;
    static constexpr size_t kVersionAddrOffset = 15;
    static constexpr size_t kChipStatusOffset = 17;
    static constexpr size_t kTemperatureOffset = 18;
    static constexpr size_t kPcbVersionOffset = 20;
    static constexpr size_t kAudioBitsOffset = 29;
    static constexpr size_t kVideoInfoLenOffset = 30;

    const uint8_t* data = nullptr;
    size_t size = 0;

    tagSBoardInfo() = default;
    tagSBoardInfo(const uint8_t* d, size_t n) : data(d), size(n) {}

    uint8_t u8(size_t off) const { return off < size ? data[off] : 0; }
    uint16_t le16(size_t off) const { return off + 2 <= size ? bytes::getLE16(data + off) : 0; }
    uint32_t le32(size_t off) const { return off + 4 <= size ? bytes::getLE32(data + off) : 0; }
    bool has(size_t off, size_t n) const { return off + n <= size; }

    uint16_t len() const { return le16(kLenOffset); }
    uint16_t slot() const { return le16(kSlotOffset); }
    bool present() const { return (u8(kStatusOffset) & 0x01) != 0; }
    uint16_t kind() const { return le16(kKindOffset); }
    ESubBoardID boardType() const { return static_cast<ESubBoardID>(u8(kBoardTypeOffset)); }
    SAllChipIdx chipIdx() const { return SAllChipIdx(u8(kChipIdxOffset)); }
    uint8_t minorVersion() const { return u8(kMinorOffset); }
    uint8_t majorVersion() const { return u8(kMajorOffset); }
    uint16_t programLen() const { return le16(kProgramLenOffset); }
    uint8_t lenRemainder() const { return u8(kLenRemainderOffset); }
    uint16_t versionAddress() const { return le16(kVersionAddrOffset); }
    uint8_t chipStatus() const { return u8(kChipStatusOffset); }
    uint16_t temperatureWord() const { return le16(kTemperatureOffset); }
    uint8_t pcbVersionMinusOne() const { return u8(kPcbVersionOffset); }
    uint8_t audioBits() const { return u8(kAudioBitsOffset); }
    uint16_t videoInfoLen() const { return le16(kVideoInfoLenOffset); }
    // Well formed: the bare header, or a header whose video information fits the record.
    bool wellFormed() const {
        return len() == kCommonSize || kCommonSize + static_cast<size_t>(videoInfoLen()) <= len();
    }
};

// The board-status frame: a 22-byte head, the 16-bit total length of the records, the records.
struct SBoardStatusFrame {
    static constexpr size_t kRecordsLenOffset = 22;
    static constexpr size_t kRecordsOffset = 24;
};

}  // namespace F2A

// Temperature word of a board-status record in degrees Celsius.
float decodeBoardTemperature(uint16_t word);
