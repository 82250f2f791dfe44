#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "module/progressInfo/EDeviceStartupStep.h"

// Keeps the reported start-up step and the progress value the host sees (answer and push 0080).
// Components report their step as running, done or failed; the start-up progress task waits for
// the reports and moves the progress.
class CDeviceBootManger {
  public:
    CDeviceBootManger();
    virtual ~CDeviceBootManger() = default;

    void setDeviceStartupProgress(uint16_t progress);
    uint16_t getDeviceStartupProgress() const;
    void setDeviceStartupStatus(uint16_t status);
    uint16_t getDeviceStartupStatus() const;
    uint8_t getDeviceStartupStep() const;
    uint16_t getDeviceStartupStepStatus() const;

    // Stores a step report; a report equal to the stored pair changes nothing.
    void setDeviceStartupStepInfo(EDeviceStartupStep step, uint16_t status);

    // Waits up to one second (on the injectable clock) for a step change. True when a change came
    // before or during the wait. Clears the flag either way.
    bool waitUtilStartupInfoPush();

    // Base progress of a step (0 for a value that is not a step).
    static uint16_t baseProgressOfStep(uint8_t step);
    // One cycle of the progress rule: the value after `current` when the current step is `step`
    // with `stepStatus` and `changed` tells whether a report came in this cycle.
    static uint16_t nextProgress(uint16_t current, uint8_t step, uint16_t stepStatus, bool changed);

  private:
    mutable std::mutex m_stateMutex;
    uint16_t m_progress = 0;
    uint16_t m_startupStatus = startupStatus::kRunning;
    uint8_t m_step = 0;
    uint16_t m_stepStatus = 0;

    std::mutex m_flagMutex;
    std::condition_variable m_flagCv;
    bool m_stepChanged = false;
};
