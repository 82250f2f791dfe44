#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/NetportGroupRequest.h"

// Net-port group brightness; a change resends it to the FPGA.
class CHostToArmFrame005a00 : public CNetportGroupFixedCommand {
  public:
    using CNetportGroupFixedCommand::CNetportGroupFixedCommand;
    FrameList localProcess() override { return runFixed(EField::Bright); }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005a00);
