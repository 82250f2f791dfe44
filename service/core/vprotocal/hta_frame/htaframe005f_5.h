#pragma once

#include "core/vprotocal/hta_frame/InputGroupCommands.h"

// Creates an input group with a name in the frame's text encoding and inputs of the second
// form; answers its id.
class CHostToArmFrame005f05 : public CInputGroupCommand {
  public:
    using CInputGroupCommand::CInputGroupCommand;
    FrameList localProcess() override;
};
