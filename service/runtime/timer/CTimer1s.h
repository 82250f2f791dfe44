#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/common/ObjectObserver.h"
#include "runtime/timer/CTimerThread.h"

class ITimer1SEvent {
  public:
    virtual ~ITimer1SEvent() = default;
    virtual void Timer1SEvent() = 0;
};

// The service-wide one-second tick: every attached receiver gets Timer1SEvent once per second,
// smaller priorities first, on the tick's loop thread.
class CTimer1s : public CTimerThread, public ObjectObserver<ITimer1SEvent> {
  public:
    static constexpr int kTickPeriodMs = 1000;

    CTimer1s();
    ~CTimer1s() override;

    // Starts the one-second timer, or restarts it when it exists (never a second timer).
    void StartTimer();
    int32_t timerId() const { return m_timerId; }

  protected:
    void preTimerRun() override;
    void timerEvent(int32_t timerId) override;

  private:
    std::atomic<int32_t> m_timerId{0};
};
