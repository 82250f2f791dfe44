#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// One crop of an input picture; the FPGA's scalers take their source rectangle from it.
struct SVibVideoMultiClip {
    uint8_t clipId = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const SVibVideoMultiClip& o) const {
        return clipId == o.clipId && x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The crops of one input. The input commands fill it; layers look their crop up by id.
class CVideoSourceClip {
  public:
    // True when a crop with this id exists; then it is copied into clip.
    bool GetVideoClipByClipId(uint8_t clipId, SVibVideoMultiClip& clip) const;
    // Adds the crop, or replaces the one with the same id.
    void setVideoClip(const SVibVideoMultiClip& clip);
    std::vector<SVibVideoMultiClip> getVideoClips() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<SVibVideoMultiClip> m_clips;
};
