#pragma once

#include <cstdint>

#include "module/base/CProcessBase.h"
#include "runtime/common/TypedIndex.h"

// A text-OSD job of one output group on the worker pool. Operation 5 restores the group's text
// OSDs at power-on (start-up step 10).
class COsdEvent : public CProcessBase {
  public:
    static constexpr uint8_t kOpPowerOn = 5;

    COsdEvent(uint8_t operation, SScreenGroupId group, SOsdId osdId)
        : m_operation(operation), m_group(group), m_osdId(osdId) {}
    uint8_t getOperation() const { return m_operation; }
    SScreenGroupId getGroup() const { return m_group; }
    SOsdId getOsdId() const { return m_osdId; }
    void updateProcessInfo() override;

  private:
    uint8_t m_operation;
    SScreenGroupId m_group;
    SOsdId m_osdId;
};
