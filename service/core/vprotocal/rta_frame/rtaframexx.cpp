#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"

// Receiving-card answers come back as FPGA frames; this name is kept for the factory only.
class CRcvCardToArmFrame08 : public CRcvCardToArmBaseFrame {
  public:
    explicit CRcvCardToArmFrame08(std::string className) : CRcvCardToArmBaseFrame(std::move(className)) {}
    FrameList process() override { return {}; }
};

REGISTER_CLASS_BY_NAME(CRcvCardToArmFrame08);
