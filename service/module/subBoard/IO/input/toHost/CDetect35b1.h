#pragma once

#include <string>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/simulator/InputGroupTypes.h"

// Input groups in the length-prefixed form (answer 0x35B1): per group its name, unpadded, and
// its inputs with signal source and camera id.
class CDetect35b1 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x35B1;
    // CDetect35b1::tagSAnswerInputGroup
    static constexpr uint32_t kHeaderSize = 32;
    // CDetect35b1::tagSAnswerIGInputInfoHeader
    static constexpr uint32_t kGroupHeaderSize = 12;
    // CDetect35b1::tagSAnswerIGInputInfo
    static constexpr uint32_t kInputBlockHeaderSize = 16;
    // CDetect35b1::tagSAnswerIGEachInputInfo
    static constexpr uint32_t kInputSize = 16;
    // Query: a count at 18, then 2-byte entries from 22 whose low byte is the id; at most 16.
    static constexpr size_t kOffQueryCount = 18;
    static constexpr size_t kOffQueryIds = 22;
    static constexpr size_t kQueryIdSize = 2;
    static constexpr uint8_t kMaxQueryIds = 16;

    explicit CDetect35b1(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
    // The groups named in the query, in its order; unknown ids are skipped.
    virtual std::vector<tagSInputGroup> getInputGroups();
};

// The push form: every input group of the basic data. Created under the name "CDetect35b1".
class CUpload35b1 : public CDetect35b1 {
  public:
    explicit CUpload35b1(std::string className = "CDetect35b1") : CDetect35b1(std::move(className)) {}
    std::vector<tagSInputGroup> getInputGroups() override;
};
