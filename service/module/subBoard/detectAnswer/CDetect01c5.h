#pragma once

#include <string>

#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

// Answer 01c5: the EDIDs read back from the video output ports. The port records come with the
// video output boards; until then the block is its header.
class CDetect01c5 : public CDetectSubBoard {
  public:
    static constexpr uint16_t kCode = 0x01C5;
    explicit CDetect01c5(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
    uint32_t doDetect() override;
};
class CUpload01c5 : public CDetect01c5 {
  public:
    explicit CUpload01c5(std::string className) : CDetect01c5(std::move(className)) {}
};
