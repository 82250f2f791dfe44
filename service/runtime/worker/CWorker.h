#pragma once

#include <memory>
#include <string>

#include "runtime/worker/CBaseEvent.h"

// Runs one event; a worker object serves exactly one event and is freed afterwards.
class CWorker {
  public:
    explicit CWorker(const std::string& name) : m_name(name) {}
    virtual ~CWorker() = default;

    virtual void process(std::shared_ptr<CBaseEvent> event) = 0;
    // Whether this worker serves the event's type; the pool itself picks workers by table.
    virtual bool matched(std::shared_ptr<CBaseEvent> event) { return false; }
    // Names the calling thread after the worker.
    virtual void preRun(std::shared_ptr<CBaseEvent> event);

    const std::string& getName() const { return m_name; }

  private:
    std::string m_name;
};

// Image jobs need no work of their own.
class CImageWorker : public CWorker {
  public:
    CImageWorker() : CWorker("CImageWorker") {}
    void process(std::shared_ptr<CBaseEvent> event) override {}
    bool matched(std::shared_ptr<CBaseEvent> event) override {
        return event && event->getEventType() == APP_EVENT_IMAGE;
    }
};
