#pragma once

#include <mutex>

// The group's preset-scene groups and their cyclic loading.
class COgPresetScenesGroup {
  public:
    // Makes the cyclic loading take up its stored state: it runs when cycling was stored on,
    // else it stays paused.
    void dealCyclicallyThread();
    bool getCyclicEnable() const;
    void setCyclicEnable(bool enable);
    bool isCycling() const;

  private:
    mutable std::mutex m_mutex;
    bool m_cyclicEnable = false;
    bool m_cycling = false;
};
