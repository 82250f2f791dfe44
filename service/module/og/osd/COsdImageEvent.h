#pragma once

#include <cstdint>
#include <string>

#include "module/base/CProcessBase.h"
#include "runtime/common/TypedIndex.h"

// How a picture-OSD job refreshes the screen (all zero: the job's own defaults).
struct tagSOsdRefreshCtrl {
    uint8_t flags = 0;
    uint8_t reserved = 0;
};

// A picture-OSD job of one output group on the worker pool. Operation 5 restores the group's
// picture OSDs at device start.
class COsdImageEvent : public CProcessBase {
  public:
    static constexpr uint8_t kOpPowerOn = 5;

    COsdImageEvent(std::string source, std::string target, uint8_t operation, tagSOsdRefreshCtrl refresh,
                   SScreenGroupId group, SOsdId osdId)
        : m_source(std::move(source)),
          m_target(std::move(target)),
          m_operation(operation),
          m_refresh(refresh),
          m_group(group),
          m_osdId(osdId) {}
    uint8_t getOperation() const { return m_operation; }
    SScreenGroupId getGroup() const { return m_group; }
    SOsdId getOsdId() const { return m_osdId; }
    void updateProcessInfo() override;

  private:
    std::string m_source;
    std::string m_target;
    uint8_t m_operation;
    tagSOsdRefreshCtrl m_refresh;
    SScreenGroupId m_group;
    SOsdId m_osdId;
};
