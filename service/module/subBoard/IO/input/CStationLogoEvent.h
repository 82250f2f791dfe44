#pragma once

#include <cstdint>

#include "module/base/CProcessBase.h"

// A station-logo job on the worker pool. Operation 12 restores every input's station logo at
// power-on (start-up step 8).
class CStationLogoEvent : public CProcessBase {
  public:
    static constexpr uint8_t kOpPowerOn = 12;

    CStationLogoEvent(uint8_t operation, uint16_t value, const tagSInterface& iface, CEventCreator* creator)
        : CProcessBase(value, creator), m_operation(operation) {
        m_interface = iface;
    }
    uint8_t getOperation() const { return m_operation; }
    void updateProcessInfo() override;

  private:
    uint8_t m_operation;
};
