#pragma once

#include "runtime/worker/CBaseEvent.h"

// Base of long operations that report progress to the host; run by CProcessInfoWork on the
// worker pool. updateProcessInfo does the operation.
class CProcessBase : public CBaseEvent {
  public:
    explicit CProcessBase(CEventCreator* creator = nullptr) : CBaseEvent(APP_EVENT_PROCESS_INFO, creator) {}
    ~CProcessBase() override = default;

    virtual void updateProcessInfo() = 0;
};
