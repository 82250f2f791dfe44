#pragma once

#include <cstdint>

#include "runtime/worker/CBaseEvent.h"

// Base of long operations that report progress to the host; run by CProcessInfoWork on the
// worker pool. updateProcessInfo does the operation.
class CProcessBase : public CBaseEvent {
  public:
    explicit CProcessBase(CEventCreator* creator = nullptr) : CBaseEvent(APP_EVENT_PROCESS_INFO, creator) {}
    // value: the operation's 16-bit argument as the host gave it.
    CProcessBase(uint16_t value, CEventCreator* creator)
        : CBaseEvent(APP_EVENT_PROCESS_INFO, creator), m_value(value) {}
    ~CProcessBase() override = default;

    virtual void updateProcessInfo() = 0;

    uint16_t getValue() const { return m_value; }

  protected:
    uint16_t m_value = 0;
};
