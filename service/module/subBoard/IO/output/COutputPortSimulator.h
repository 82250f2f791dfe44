#pragma once

#include <shared_mutex>

#include "module/subBoard/base/CAbstractPortSimulator.h"
#include "runtime/common/TypedIndex.h"

// Output port model: the part the receiving-card frames reach (the port's device-wide index).
class COutputPortSimulator : public CAbstractPortSimulator {
  public:
    using CAbstractPortSimulator::CAbstractPortSimulator;

    std::string name() override { return "COutputPortSimulator"; }
    bool paramToJson(nlohmann::json&) override { return false; }

    // True when the index changed.
    bool SetGlobalPortIdx(SGlobalPort idx);
    SGlobalPort GetGlobalPortIdx() const;

  protected:
    mutable std::shared_mutex m_portLock;

  private:
    SGlobalPort m_globalPortIdx;
};
