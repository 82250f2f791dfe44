#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/simulator/CBasicData.h"

// Genlock state of the device.
class CDetect0066 : public IDataToHost {
  public:
    static constexpr uint32_t kSize = 73;
    static constexpr size_t kEnableOffset = 64;
    static constexpr size_t kHundredthsOffset = 65;
    static constexpr size_t kTenThousandthsOffset = 67;
    static constexpr size_t kBit5Offset = 71;
    static constexpr size_t kModeOffset = 72;
    explicit CDetect0066(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x0066; }
    uint32_t doDetect() override;
};

// Processor device name.
class CDetect30b1 : public IDataToHost {
  public:
    static constexpr uint32_t kHeaderSize = 12;
    explicit CDetect30b1(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x30B1; }
    uint32_t doDetect() override;
};

// Miscellaneous device flags and the serial number.
class CDetect0067 : public IDataToHost {
  public:
    static constexpr uint32_t kSize = 108;
    static constexpr size_t kFlagOffset = 12;
    static constexpr size_t kSerialOffset = 76;
    explicit CDetect0067(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x0067; }
    uint32_t doDetect() override;
};

// Custom product type with a length-prefixed name.
class CDetect31b1 : public IDataToHost {
  public:
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr uint32_t kBlockSize = 8;
    // Bytes 8 to 11 once the name is in the answer.
    static constexpr uint32_t kNameWrittenMarker = 4;
    explicit CDetect31b1(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x31B1; }
    uint32_t doDetect() override;
};

// Custom product type with a fixed 17-byte name field.
class CDetect007e : public IDataToHost {
  public:
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kDataSize = 18;
    explicit CDetect007e(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x007E; }
    uint32_t doDetect() override;
};

// Serial-port settings of the two host serial ports.
class CDetect007c : public IDataToHost {
  public:
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kRecordSize = 12;
    explicit CDetect007c(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x007C; }
    uint32_t doDetect() override;
    virtual std::map<uint8_t, tagSUartParam> getSerialParam();
};

// The device output EDID record.
class CDetect006b : public IDataToHost {
  public:
    static constexpr uint32_t kSize = 302;
    static constexpr size_t kOffFields = 36;
    static constexpr size_t kOffEdid = 46;
    explicit CDetect006b(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x006B; }
    uint32_t doDetect() override;
};
