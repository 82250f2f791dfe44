#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// One stitched view of an IP input board: several camera pictures joined into one picture.
struct tagSVibIpcJointInfo {
    uint16_t id = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The stitched views an IP input board offers.
class CIpcJointListData {
  public:
    // True when the view exists; then it is copied into info.
    bool GetVibIpcJointInfoByID(uint16_t id, tagSVibIpcJointInfo& info) const;
    // Adds the view, or replaces the one with the same id.
    void setVibIpcJointInfo(const tagSVibIpcJointInfo& info);

  private:
    mutable std::mutex m_mutex;
    std::vector<tagSVibIpcJointInfo> m_joints;
};
