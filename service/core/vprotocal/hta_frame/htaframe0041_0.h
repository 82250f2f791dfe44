#pragma once

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/IH2A004100Notify.h"
#include "runtime/common/ObjectObserver.h"

// Version report of a satellite controller. Every record goes to the receiver list first; then
// the board the chip type names is addressed and its changed version pushed.
class CHostToArmFrame004100 : public CHostToArmFrame00, public ObjectObserver<IH2A004100Notify> {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;
    ~CHostToArmFrame004100() override { clearReceivers(); }
    FrameList localProcess() override;

    // The one handler object the board models join (created on first use).
    static CHostToArmFrame004100* receiverList();
};
