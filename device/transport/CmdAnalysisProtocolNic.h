#pragma once

#include "transport/CmdAnalysis.h"

// The packer of a network card that reaches sending cards in raw Ethernet frames.
class CCmdAnalysisProtocolNic : public CCmdAnalysis {
  public:
    using CCmdAnalysis::CCmdAnalysis;
    int CommandPack(EnOperator op, uint8_t subCommand, const uint32_t* ids, int count, int relayPort,
                    uint8_t flags, STxAdditionalData* extras, uint16_t answerCount, const uint8_t* payload,
                    uint32_t length, CSendCmdReceiveData* record) override;
    int UnpackFrameHeader(CSendCmdReceiveData* record) override;
};
