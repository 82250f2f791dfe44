#pragma once

#include <cstdint>
#include <mutex>

// The vsync a group runs on.
struct tagSOGVsyncInfo {
    // 0: the group follows an input (slot, board type, port); else an external or internal sync.
    uint8_t sourceType = 0;
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t portIdx = 0;
    float realFpgaFrameInterval = 0.0f;

    bool operator==(const tagSOGVsyncInfo& o) const {
        return sourceType == o.sourceType && slot == o.slot && boardType == o.boardType &&
               portIdx == o.portIdx && realFpgaFrameInterval == o.realFpgaFrameInterval;
    }
    bool operator!=(const tagSOGVsyncInfo& o) const { return !(*this == o); }
};

// The group's vsync: the source it runs on and the external sync value the back plane reports.
class COutputGroupVsync {
  public:
    // True when the vsync the group runs on differs from the one last reported by this call.
    bool CalCurrentVsync();
    tagSOGVsyncInfo GetVsyncInfo() const;
    void setVsyncInfo(const tagSOGVsyncInfo& info);
    // True when the back plane's value for the group changed.
    bool updateBP_realEXTVsyncInfo(uint32_t value);
    uint32_t getBP_realEXTVsyncInfo() const;

  private:
    mutable std::mutex m_mutex;
    tagSOGVsyncInfo m_current;
    tagSOGVsyncInfo m_reported;
    uint32_t m_extVsync = 0;
};
