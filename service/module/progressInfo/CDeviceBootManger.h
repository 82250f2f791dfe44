#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/progressInfo/EDeviceStartupStep.h"

class CDeviceBootManger;

// Answer 0080: the start-up record (step, step status, overall status, progress), read from the
// boot manager when the frame is built.
class CDetect0080 : public IDataToHost {
  public:
    static constexpr uint32_t kBlockSize = 20;
    static constexpr size_t kStepOffset = 13;
    static constexpr size_t kStepStatusOffset = 14;
    static constexpr size_t kStartupStatusOffset = 16;
    static constexpr size_t kProgressOffset = 18;

    explicit CDetect0080(std::string className = "CDetect0080", CDeviceBootManger* owner = nullptr)
        : IDataToHost(std::move(className)), m_owner(owner) {
        m_detectCode = 0x0080;
    }
    uint32_t doDetect() override;

  private:
    CDeviceBootManger* m_owner;
};

// The same record as a push.
class CUpload0080 : public CDetect0080 {
  public:
    explicit CUpload0080(std::string className = "CUpload0080", CDeviceBootManger* owner = nullptr)
        : CDetect0080(std::move(className), owner) {}
};

// Keeps the reported start-up step and the progress value the host sees (answer and push 0080).
// Components report their step as running, done or failed; the start-up progress task waits for
// the reports and moves the progress. Pushing it sends its 0080 record.
class CDeviceBootManger : public IDataToHost {
  public:
    CDeviceBootManger();
    ~CDeviceBootManger() override;

    // The boot manager of the running device data (the one built last and still alive), or none.
    static CDeviceBootManger* current();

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
    std::unique_ptr<CUpload0080> m_push;
    mutable std::mutex m_stateMutex;
    uint16_t m_progress = 0;
    uint16_t m_startupStatus = startupStatus::kRunning;
    uint8_t m_step = 0;
    uint16_t m_stepStatus = 0;

    std::mutex m_flagMutex;
    std::condition_variable m_flagCv;
    bool m_stepChanged = false;
};
