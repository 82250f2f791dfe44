#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "runtime/common/TypedIndex.h"

// Which OSDs of one kind a group shows.
class COutputGroupOsdSet {
  public:
    static constexpr uint8_t kTypeText = 0;
    static constexpr uint8_t kTypePicture = 1;

    explicit COutputGroupOsdSet(uint8_t type) : m_type(type) {}
    virtual ~COutputGroupOsdSet() = default;

    // The enabled OSD ids in ascending order; none when asked for another kind.
    std::set<SOsdId> getEnabledOsd(uint8_t type) const;
    void setOsdEnabled(SOsdId id, bool enabled);

  private:
    const uint8_t m_type;
    mutable std::mutex m_mutex;
    std::set<SOsdId> m_enabled;
};

// The group's text (subtitle) OSDs.
class COutputGroupOsd : public COutputGroupOsdSet {
  public:
    COutputGroupOsd() : COutputGroupOsdSet(kTypeText) {}
};
