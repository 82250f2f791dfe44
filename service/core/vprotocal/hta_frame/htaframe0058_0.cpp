#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/NetportGroupRequest.h"

// Net-port group names, fixed 32-byte form.
class CHostToArmFrame005800 : public CNetportGroupFixedCommand {
  public:
    using CNetportGroupFixedCommand::CNetportGroupFixedCommand;
    FrameList localProcess() override { return runFixed(EField::Name); }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005800);
