#pragma once

#include "runtime/worker/CWorker.h"

// Worker of APP_EVENT_PROCESS_INFO events (CProcessBase and its subclasses).
class CProcessInfoWork : public CWorker {
  public:
    CProcessInfoWork() : CWorker("CProcessInfoWork") {}
    void process(std::shared_ptr<CBaseEvent> event) override;
    bool matched(std::shared_ptr<CBaseEvent> event) override {
        return event && event->getEventType() == APP_EVENT_PROCESS_INFO;
    }
};
