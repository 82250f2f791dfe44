#pragma once

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/quickFileOp/CQuickFile.h"

// State of one quick file: present, size, in use, last CRC result.
class CDetect008d : public IDataToHost {
  public:
    static constexpr uint32_t kSize = 39;
    // The request names the file: type at 18, feature from 19.
    static constexpr size_t kQueryOffType = 18;
    static constexpr size_t kQueryOffFeature = 19;
    static constexpr size_t kOffType = 8;
    static constexpr size_t kOffFeature = 9;
    static constexpr size_t kOffExists = 32;
    static constexpr size_t kOffUse = 33;
    static constexpr size_t kOffCrc = 34;
    static constexpr size_t kOffSize = 35;
    static constexpr uint8_t kCrcRecorded = 0x01;
    static constexpr uint8_t kCrcMatched = 0x02;

    explicit CDetect008d(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x008D; }
    uint32_t doDetect() override;
    virtual CQuickFile getQuickFile();
};
