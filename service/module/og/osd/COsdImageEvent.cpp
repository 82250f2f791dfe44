#include "module/og/osd/COsdImageEvent.h"

#include <spdlog/spdlog.h>

void COsdImageEvent::updateProcessInfo() {
    if (m_operation != kOpPowerOn) {
        spdlog::warn("COsdImageEvent operation {} not handled", m_operation);
        return;
    }
    spdlog::info("COsdImageEvent power on: group {} picture OSD {}", m_group.getValue(), m_osdId.getValue());
}
