#pragma once

#include <memory>
#include <vector>

#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

// Push of the input boards among a board list (their sub-board records come with the input cards).
class CUploadInputBoardManager : public CDetectSubBoard {
  public:
    CUploadInputBoardManager() : CDetectSubBoard("CUploadInputBoardManager") {}
    explicit CUploadInputBoardManager(std::string className) : CDetectSubBoard(std::move(className)) {}
    // Keeps only the input boards of the list.
    bool setSubBoards(const std::vector<SBoard>& boards) override;
};

// Push of the output boards among a board list.
class CUploadOutBoardManager : public CDetectSubBoard {
  public:
    CUploadOutBoardManager() : CDetectSubBoard("CUploadOutBoardManager") {}
    explicit CUploadOutBoardManager(std::string className) : CDetectSubBoard(std::move(className)) {}
    // Keeps only the output boards of the list.
    bool setSubBoards(const std::vector<SBoard>& boards) override;
};

// The push that groups the sub-board list, the chip temperatures and the input- and output-board
// pushes of the boards it was given.
class CUploadSubBoardManager : public CDetectSubBoard {
  public:
    CUploadSubBoardManager();
    explicit CUploadSubBoardManager(std::string className);
    std::list<std::shared_ptr<SFrameWrapper>> fillFrame(bool endFlag) override;

  private:
    // The sub-pushes are owned here; the push tree holds plain pointers to them.
    std::shared_ptr<CUpload0062> m_list;
    std::shared_ptr<CUpload00f1> m_temperatures;
    std::shared_ptr<CUploadInputBoardManager> m_inputs;
    std::shared_ptr<CUploadOutBoardManager> m_outputs;
};
