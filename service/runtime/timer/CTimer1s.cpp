#include "runtime/timer/CTimer1s.h"

#include <exception>

#include "runtime/app/CMiscUtils.h"
#include "runtime/log/CLog.h"

CTimer1s::CTimer1s() : CTimerThread(kDefaultBasePeriodMs) {}

CTimer1s::~CTimer1s() {
    if (m_timerId != 0) {
        killTimer(m_timerId);
    }
    clearReceivers();
    // The tick calls back into this object: it ends before this object's members go.
    stopTimerThread();
}

void CTimer1s::StartTimer() {
    if (m_timerId != 0) {
        restartTimer(m_timerId, kTickPeriodMs);
    } else {
        m_timerId = startTimer(kTickPeriodMs);
    }
}

void CTimer1s::preTimerRun() {
    CMiscUtils::setThreadName(m_name);
}

void CTimer1s::timerEvent(int32_t timerId) {
    if (timerId != m_timerId) {
        return;
    }
    notifyReceivers([](ITimer1SEvent* receiver) {
        // One failing receiver does not cost the others their tick.
        try {
            receiver->Timer1SEvent();
        } catch (const std::exception& e) {
            spdlog::error("CTimer1s receiver threw: {}", e.what());
        } catch (...) {
            spdlog::error("CTimer1s receiver threw an unknown exception");
        }
    });
}
