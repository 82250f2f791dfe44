#pragma once

#include <cstdint>
#include <memory>

// Event type: selects the worker that runs an event (see CWorkerManager::getWoker).
enum _tagAppEventType : int32_t {
    APP_EVENT_IMAGE = 0,
    APP_EVENT_PARAM_INIT = 1,
    APP_EVENT_UPGRADE = 2,
    // Handled like APP_EVENT_UPGRADE; nothing in the service produces it.
    APP_EVENT_UPGRADE_ALT = 7,
    APP_EVENT_PROCESS_INFO = 8,
    APP_EVENT_LOAD_PRESET_SCENE = 9,
    APP_EVENT_OSD = 10,
    APP_EVENT_STATION_LOGO = 11,
};

// Where CWorkerManager::run processes an event chain.
enum EEventRunMode : int32_t {
    EVENT_RUN_ASYNC = 0,  // on a pool thread; run returns at once
    EVENT_RUN_SYNC = 1,   // on the caller's thread; run returns when the chain is done
};

class CBaseEvent;

// Told when the job of an event is done, on the thread that ran it.
class CEventCreator {
  public:
    virtual ~CEventCreator() = default;
    virtual void eventDone(std::shared_ptr<CBaseEvent> event) = 0;
};

// Root of every job handed to the worker pool. Events that must run in sequence are chained
// through the next event; a chain runs on one thread, in order.
class CBaseEvent {
  public:
    CBaseEvent(_tagAppEventType type, CEventCreator* creator) : m_type(type), m_creator(creator) {}
    virtual ~CBaseEvent() = default;

    _tagAppEventType getEventType() const { return m_type; }
    CEventCreator* getCreator() const { return m_creator; }
    const std::shared_ptr<CBaseEvent>& getNextEvent() const { return m_next; }
    void setNextEvent(std::shared_ptr<CBaseEvent> next) { m_next = std::move(next); }

  private:
    _tagAppEventType m_type;
    CEventCreator* m_creator;  // not owned
    std::shared_ptr<CBaseEvent> m_next;
};
