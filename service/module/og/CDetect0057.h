#pragma once

#include "module/base/detectAnswer/CDetectOutputGroup.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"

// Miscellaneous information of output groups (block 0x0057): the 32-byte output-group answer
// header, then one 72-byte entry per group.
class CDetect0057 : public CDetectOutputGroup {
  public:
    static constexpr uint16_t kCode = 0x0057;
    // tagSAnsOGInfoBlockHeader
    static constexpr uint32_t kHeaderSize = 32;
    // tagSAnsOGMiscInfoData
    static constexpr uint32_t kEntrySize = 72;

    explicit CDetect0057(std::string className) : CDetectOutputGroup(std::move(className)) {
        m_detectCode = kCode;
    }
    uint32_t doDetect() override;
};

// The same block pushed for the groups chosen by the pusher.
class CUpload0057 : public CDetect0057, public CUploadOutputGrpoup {
  public:
    explicit CUpload0057(std::string className = "CUpload0057") : CDetect0057(std::move(className)) {}
    std::vector<SScreenGroupId> getOutputGroups() override { return m_groups; }
};
