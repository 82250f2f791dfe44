#pragma once

#include "module/base/detectAnswer/CDetectOutputGroup.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"

// Output-port areas of output groups (block 0x0035) and the layers of output groups (block
// 0x0036). Their per-group records come with the output-port area and layer features; until then
// each block carries the 32-byte output-group answer header with the number of groups it covers.
class CDetect0035 : public CDetectOutputGroup {
  public:
    static constexpr uint16_t kCode = 0x0035;
    explicit CDetect0035(std::string className) : CDetectOutputGroup(std::move(className)) {
        m_detectCode = kCode;
    }
    uint32_t doDetect() override;
};

// The output-port areas of one group, pushed after an output board came up.
class CUpload0035 : public CDetect0035, public CUploadOutputGrpoup {
  public:
    explicit CUpload0035(std::string className = "CUpload0035") : CDetect0035(std::move(className)) {}
    std::vector<SScreenGroupId> getOutputGroups() override { return m_groups; }
    void setOutputPortAreas(SScreenGroupId group) { m_groups = {group}; }
};

class CDetect0036 : public CDetectOutputGroup {
  public:
    static constexpr uint16_t kCode = 0x0036;
    explicit CDetect0036(std::string className) : CDetectOutputGroup(std::move(className)) {
        m_detectCode = kCode;
    }
    uint32_t doDetect() override;
};

// The layers of chosen groups, pushed after an input board changed.
class CUpload0036 : public CDetect0036, public CUploadOutputGrpoup {
  public:
    explicit CUpload0036(std::string className = "CUpload0036") : CDetect0036(std::move(className)) {}
    std::vector<SScreenGroupId> getOutputGroups() override { return m_groups; }
};
