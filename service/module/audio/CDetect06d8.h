#pragma once

#include "module/base/detectAnswer/detectAnswer.h"

// Audio support of the video outputs (block 0x06d8). The per-output records join the block with
// the audio subsystem; until then it carries the block header only.
class CDetect06d8 : public IDataToHost {
  public:
    static constexpr uint32_t kHeaderSize = 8;

    explicit CDetect06d8(std::string className) : IDataToHost(std::move(className)) { m_detectCode = 0x06d8; }
    uint32_t doDetect() override;
};

// The same block as a push after the outputs' sync changed.
class CUpload06d8 : public CDetect06d8 {
  public:
    explicit CUpload06d8(std::string className = "CUpload06d8") : CDetect06d8(std::move(className)) {}
};
