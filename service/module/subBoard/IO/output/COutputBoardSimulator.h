#pragma once

#include <atomic>
#include <vector>

#include "module/subBoard/IO/CIOBoardSimluator.h"

// Output board model: the part the chassis boards reach.
class COutputBoardSimulator : public CIOBoardSimluator {
  public:
    using CIOBoardSimluator::CIOBoardSimluator;

    EBoardSET GetBoardSet() override { return EBoardSET_Output; }
    void setIsBackUpWork(bool backup) { m_backUpWork = backup; }
    bool getIsBackUpWork() const { return m_backUpWork.load(); }

    // Network-port and fibre boards lead to the receiving cards. No such board is modelled yet,
    // so nothing is reached through them.
    static std::vector<COutputBoardSimulator*> netportFiberBoards() { return {}; }
    static COutputBoardSimulator* netportFiberBoard(SGlobalPort) { return nullptr; }

  private:
    std::atomic<bool> m_backUpWork{false};
};
