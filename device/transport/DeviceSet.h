#pragma once

#include <cstdint>

#include "transport/CreateSetInfo.h"

// The least device set: what the links ask of the current set (its connection type). The full set
// with its transport, information and operations replaces it here.
class CDeviceSet {
  public:
    explicit CDeviceSet(const SCreateSetInfo& info) : m_info(info) {}
    uint32_t GetPrcSetCnntType() const { return m_info.cnntType; }
    uint32_t GetPrcClass() const { return m_info.prcClass; }

  private:
    SCreateSetInfo m_info;
};
