#pragma once

#include <memory>
#include <vector>

#include "module/subBoard/IO/CIOBoardSimluator.h"
#include "module/subBoard/previewBoard/CPortDisplay.h"

// A video output of the preview (multiviewer) board.
class CPreviewVideoOutputPortSimulator : public CAbstractPortSimulator {
  public:
    using CAbstractPortSimulator::CAbstractPortSimulator;
    std::string name() override { return "CPreviewVideoOutputPortSimulator"; }
    bool paramToJson(nlohmann::json&) override { return false; }
    previewboard::CPortDisplay* getPortDisplay() { return &m_display; }

  private:
    previewboard::CPortDisplay m_display;
};

// The preview (multiviewer) board that shows input thumbnails and output-group screens.
class CPreviewBoardSimulator : public CIOBoardSimluator {
  public:
    using CIOBoardSimluator::CIOBoardSimluator;
    EBoardSET GetBoardSet() override { return EBoardSET_Preview; }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}

    // Every video output of the board, each followed by the video outputs among its sub-ports.
    std::vector<CPreviewVideoOutputPortSimulator*> getVideoOutputPorts() const;
};
