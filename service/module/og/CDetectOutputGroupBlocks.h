#pragma once

#include "module/base/detectAnswer/CDetectOutputGroup.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"

// An output-group block whose per-group records come with a feature not built yet: the 32-byte
// output-group answer header with the number of existing groups it covers.
class CDetectOutputGroupCount : public CDetectOutputGroup {
  public:
    CDetectOutputGroupCount(std::string className, uint16_t code) : CDetectOutputGroup(std::move(className)) {
        m_detectCode = code;
    }
    uint32_t doDetect() override;
};

// Output-port areas of output groups (block 0x0035). \todo one record per area with the output-port
// area feature.
class CDetect0035 : public CDetectOutputGroupCount {
  public:
    static constexpr uint16_t kCode = 0x0035;
    explicit CDetect0035(std::string className) : CDetectOutputGroupCount(std::move(className), kCode) {}
};

// The output-port areas of one group, pushed after an output board came up.
class CUpload0035 : public CDetect0035, public CUploadOutputGrpoup {
  public:
    explicit CUpload0035(std::string className = "CUpload0035") : CDetect0035(std::move(className)) {}
    std::vector<SScreenGroupId> getOutputGroups() override { return m_groups; }
    void setOutputPortAreas(SScreenGroupId group) { m_groups = {group}; }
};

// Layers of output groups (block 0x0036). \todo one record per layer with the layer feature.
class CDetect0036 : public CDetectOutputGroupCount {
  public:
    static constexpr uint16_t kCode = 0x0036;
    explicit CDetect0036(std::string className) : CDetectOutputGroupCount(std::move(className), kCode) {}
};

// The layers of chosen groups, pushed after an input board changed.
class CUpload0036 : public CDetect0036, public CUploadOutputGrpoup {
  public:
    explicit CUpload0036(std::string className = "CUpload0036") : CDetect0036(std::move(className)) {}
    std::vector<SScreenGroupId> getOutputGroups() override { return m_groups; }
};
