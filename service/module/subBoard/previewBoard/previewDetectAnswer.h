#pragma once

#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/subBoard/base/SubBoardDefine.h"

// Base of the answers that describe preview boards.
class CDetectPreviewBoard : public IDataToHost {
  public:
    explicit CDetectPreviewBoard(std::string className) : IDataToHost(std::move(className)) {}
    // The boards the answer describes: every available preview board.
    virtual std::vector<SBoard> getPreviewBoards();
};

// Preview-board answer 009c.
class CDetect009c : public CDetectPreviewBoard {
  public:
    static constexpr uint16_t kCode = 0x009C;
    explicit CDetect009c(std::string className) : CDetectPreviewBoard(std::move(className)) {
        m_detectCode = kCode;
    }
};

// The boards a preview push describes.
class CUploadPreviewBoard {
  public:
    virtual ~CUploadPreviewBoard() = default;
    void setSubBoards(const std::vector<SBoard>& boards) { m_boards = boards; }

  protected:
    std::vector<SBoard> m_boards;
};

// Push form of answer 009c: it describes only the boards it was given.
class CUpload009c : public CDetect009c, public CUploadPreviewBoard {
  public:
    CUpload009c() : CDetect009c("CUpload009c") {}
    std::vector<SBoard> getPreviewBoards() override { return m_boards; }
};
