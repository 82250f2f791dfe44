#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/NetportGroupRequest.h"

// Net-port group member fields; a change resends the net-port brightness.
class CHostToArmFrame005900 : public CNetportGroupFixedCommand {
  public:
    using CNetportGroupFixedCommand::CNetportGroupFixedCommand;
    FrameList localProcess() override { return runFixed(EField::Content); }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005900);
