#include "module/og/presetScenes/COgPresetScenesGroup.h"

void COgPresetScenesGroup::dealCyclicallyThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cycling = m_cyclicEnable;
}

bool COgPresetScenesGroup::getCyclicEnable() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cyclicEnable;
}

void COgPresetScenesGroup::setCyclicEnable(bool enable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cyclicEnable = enable;
}

bool COgPresetScenesGroup::isCycling() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cycling;
}
