#include "module/subBoard/IO/input/CInputPortSimulator.h"

#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/serdes/CBaseSerdes.h"

CInputPortSimulator::CInputPortSimulator(EVideoPortType type, SAllChipIdx chip, SFpgaChipPort chipPort,
                                         CSubBoardSimulator* board)
    : CAbstractPortSimulator(type, chip, chipPort, board) {}

CInputPortSimulator::~CInputPortSimulator() = default;

void CInputPortSimulator::setInSerdesHandle(std::unique_ptr<CBaseInputSerdes> serdes) {
    m_inSerdes = std::move(serdes);
}

CInputBoardSimulator* CInputPortSimulator::getInputBoardSimulator() const {
    return dynamic_cast<CInputBoardSimulator*>(getBoard());
}

std::map<SAllChipIdx, std::vector<CInputPortSimulator*>> CInputBoardSimulator::GetPortWithChipIdx() const {
    std::map<SAllChipIdx, std::vector<CInputPortSimulator*>> out;
    for (CInputPortSimulator* port : getPortSimulators<CInputPortSimulator*>()) {
        out[port->GetChipIdx()].push_back(port);
    }
    return out;
}
