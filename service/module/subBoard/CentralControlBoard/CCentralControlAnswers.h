#pragma once

#include <string>

#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

// IR-learn state and result of the first listed central-control board (answer 08d0).
class CDetect08d0 : public CDetectSubBoard {
  public:
    static constexpr uint16_t kCode = 0x08D0;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kRecordSize = 16;
    // Result bytes after each record's 8-byte board part.
    static constexpr uint16_t kResultBytes = 2;

    explicit CDetect08d0(std::string className) : CDetectSubBoard(std::move(className)) {
        m_detectCode = kCode;
    }
    uint32_t doDetect() override;
};
class CUpload08d0 : public CDetect08d0 {
  public:
    explicit CUpload08d0(std::string className) : CDetect08d0(std::move(className)) {}
};

// The IR code the first central-control board learned last (answer 09d0).
class CDetect09d0 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x09D0;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kBoardSize = 8;
    static constexpr uint32_t kCodeRecordSize = 20;

    explicit CDetect09d0(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
};
class CUpload09d0 : public CDetect09d0 {
  public:
    explicit CUpload09d0(std::string className) : CDetect09d0(std::move(className)) {}
};
