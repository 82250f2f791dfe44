#pragma once

#include <atomic>

#include "module/subBoard/IO/CIOBoardSimluator.h"

// Output board model: the part the chassis boards reach.
class COutputBoardSimulator : public CIOBoardSimluator {
  public:
    using CIOBoardSimluator::CIOBoardSimluator;

    EBoardSET GetBoardSet() override { return EBoardSET_Output; }
    void setIsBackUpWork(bool backup) { m_backUpWork = backup; }
    bool getIsBackUpWork() const { return m_backUpWork.load(); }

  private:
    std::atomic<bool> m_backUpWork{false};
};
