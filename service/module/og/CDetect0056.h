#pragma once

#include "module/base/detectAnswer/CDetectOutputGroup.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"

class COutputGroupManger;

// Frequency-multiplication information of output groups (block 0x0056).
class CDetect0056 : public CDetectOutputGroup {
  public:
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kGroupSize = 16;
    static constexpr uint32_t kEntrySize = 20;
    // The header's value at byte 8 is this plus one entry size per entry of the last group.
    static constexpr uint32_t kLastGroupValueBase = 20;

    explicit CDetect0056(std::string className) : CDetectOutputGroup(std::move(className)) {
        m_detectCode = 0x0056;
    }
    uint32_t doDetect() override;
};

// The same block as a push for chosen groups.
class CUpload0056 : public CDetect0056, public CUploadOutputGrpoup {
  public:
    explicit CUpload0056(std::string className = "CUpload0056") : CDetect0056(std::move(className)) {}
    std::vector<SScreenGroupId> getOutputGroups() override { return m_groups; }
};
