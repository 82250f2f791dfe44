#pragma once

#include "module/base/detectAnswer/CDetectOutputGroup.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"

// Vsync of output groups (block 0x0055). The groups' vsync records join the block with the
// vsync subsystem; until then it carries the block header only.
class CDetect0055 : public CDetectOutputGroup {
  public:
    static constexpr uint32_t kHeaderSize = 8;

    explicit CDetect0055(std::string className) : CDetectOutputGroup(std::move(className)) {
        m_detectCode = 0x0055;
    }
    uint32_t doDetect() override;
};

// The same block as a push for chosen groups.
class CUpload0055 : public CDetect0055, public CUploadOutputGrpoup {
  public:
    explicit CUpload0055(std::string className = "CUpload0055") : CDetect0055(std::move(className)) {}
    std::vector<SScreenGroupId> getOutputGroups() override { return m_groups; }
};
