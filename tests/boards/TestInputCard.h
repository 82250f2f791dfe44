#pragma once

#include <memory>

#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"

// An available input card for the board tests: its ports are numbered from 0 and port 0 carries
// `source`. Base is the input board model it stands for.
template <class Base = CInputBoardSimulator>
class TestInputCard : public Base {
  public:
    TestInputCard(uint16_t slot, ESubBoardID type, uint8_t ports = 2)
        : Base(slot, type, EBoardSET_Input, 1, nullptr) {
        this->SetBoardKey(slot, type, EBoardSET_Input, 1);
        this->SetBoardValid(1);
        for (uint8_t i = 0; i < ports; ++i) {
            auto* port = this->template createPortSimulator<CInputPortSimulator>(
                EVideoPortType_None, SAllChipIdx(0), SFpgaChipPort(i), this);
            port->setPortIdxToBoard(i);
        }
        if (ports > 0) {
            this->template getPortSimulator<CInputPortSimulator*>(0)->setVideoSource(source);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}

    std::shared_ptr<CVideoSource> source = std::make_shared<CVideoSource>();
};
