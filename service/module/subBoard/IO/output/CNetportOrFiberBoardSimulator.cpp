#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"

#include "module/subBoard/IO/output/CNetportSimulator.h"

std::pair<CNetportOrFiberBoardSimulator*, CNetportSimulator*>
CNetportOrFiberBoardSimulator::findGlobalNetport(const std::vector<CSubBoardSimulator*>& boards,
                                                 SGlobalPort port, bool onlyValid) {
    for (CSubBoardSimulator* b : boards) {
        auto* card = dynamic_cast<CNetportOrFiberBoardSimulator*>(b);
        if (card == nullptr || (onlyValid && !card->isBoardValid())) {
            continue;
        }
        for (CNetportSimulator* p : card->getPortSimulators<CNetportSimulator*>()) {
            if (p->GetGlobalPortIdx() == port) {
                return {card, p};
            }
        }
    }
    return {nullptr, nullptr};
}
