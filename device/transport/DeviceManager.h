#pragma once

#include <memory>
#include <mutex>

#include "transport/DeviceSet.h"
#include "transport/ProgressInfo.h"

// The device-manager singleton. This least form holds the progress channels of long jobs and the
// current device set; discovery and the set list replace it in place.
class CDeviceManager {
  public:
    static CDeviceManager* getInstance();

    // Progress channels. An index outside 0 to 44 is refused: setters do nothing, getters answer
    // as an idle channel (finished, no cancel request).
    void SetCurrentProgressStart(int index);
    void SetCurrentProgressBeginEnd(int index, int begin, int end);
    void SetCurrentProgressValue(int index, float share);
    void SetCurrentProgressbFinish(int index, bool finished);
    void SetCurrentProgressOpRet(int index, unsigned status);
    int GetCurrentProgressBegin(int index);
    int GetCurrentProgressEnd(int index);
    float GetCurrentProgressValue(int index);
    bool GetCurrentProgressbFinish(int index);
    unsigned GetCurrentProgressOpRet(int index);
    bool GetCurrentProgressOpbCancel(int index);
    bool CancelCurrentProgressOp(int index);
    bool GetAllProgressbFinish();

    // The set that serves calls; null when none is chosen.
    CDeviceSet* GetCurDeviceSet();
    void SetCurDeviceSet(std::unique_ptr<CDeviceSet> set);

    // Puts every channel back to its first state (tests and a library restart).
    void ResetProgress();

  private:
    CDeviceManager() = default;
    static bool valid(int index) { return index >= 0 && index < THREAD_FUNC_COUNT; }

    std::recursive_mutex m_lock;
    std::unique_ptr<CDeviceSet> m_curSet;
    std::mutex m_progressLock;
    SProgressInfo m_progressInfos[THREAD_FUNC_COUNT];
};
