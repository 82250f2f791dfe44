#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>

#include "module/subBoard/base/CAbstractPortSimulator.h"
#include "runtime/common/TypedIndex.h"

class COutputGroup;

// The rectangle of a group's canvas that an output port shows, in canvas pixels.
struct tagSOutputPortArea {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Output port model: the part the receiving-card frames reach (the port's device-wide index) and
// the part the FPGA frames read (its group, area, speed and disable setting).
class COutputPortSimulator : public CAbstractPortSimulator {
  public:
    using CAbstractPortSimulator::CAbstractPortSimulator;

    std::string name() override { return "COutputPortSimulator"; }
    bool paramToJson(nlohmann::json&) override { return false; }

    // True when the index changed.
    bool SetGlobalPortIdx(SGlobalPort idx);
    SGlobalPort GetGlobalPortIdx() const;

    // Speed code of the port's link; the base has none.
    virtual uint8_t GetPortSpeed() const { return 0; }
    // 1 keeps the port dark whatever its group shows.
    uint8_t GetDisable() const;
    void SetDisable(uint8_t disable);
    tagSOutputPortArea GetFobOrNobOutputPortArea() const;
    void SetFobOrNobOutputPortArea(const tagSOutputPortArea& area);

    // The group the port is assigned to; a change keeps the group it left as its last group, so
    // frames that clear the port can still name that group.
    void setOutputGroupIdx(std::optional<SScreenGroupId> idx);
    std::optional<SScreenGroupId> getOutputGroupIdx() const;
    // Looked up by index in the device's output-group manager; empty when unassigned.
    std::shared_ptr<COutputGroup> getOutputGroup() const;
    std::shared_ptr<COutputGroup> getLastOutputGroup() const;

  protected:
    mutable std::shared_mutex m_portLock;

  private:
    static std::shared_ptr<COutputGroup> lookUpGroup(std::optional<SScreenGroupId> idx);

    SGlobalPort m_globalPortIdx;
    uint8_t m_disable = 0;
    tagSOutputPortArea m_area;
    std::optional<SScreenGroupId> m_group;
    std::optional<SScreenGroupId> m_lastGroup;
};
