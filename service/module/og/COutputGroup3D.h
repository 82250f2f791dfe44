#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "module/subBoard/IO/input/CVideoSourceClip.h"

// The 3D parameters a group sends to the FPGA; 3D is on while `enable` is not 0.
struct tagSOG3DParamToFpga {
    uint32_t enable = 0;
};

// The group's 3D mode: in 3D every layer shows the clip the 3D settings give it, whatever its
// source.
class COutputGroup3D {
  public:
    tagSOG3DParamToFpga get3DParamToFpga() const;
    void set3DParamToFpga(const tagSOG3DParamToFpga& param);
    // True when the layer has a 3D clip; then it is copied into clip.
    bool getSignalLayer3DClip(uint8_t layerIdx, SVibVideoMultiClip& clip) const;
    void setSignalLayer3DClip(uint8_t layerIdx, const SVibVideoMultiClip& clip);

  private:
    mutable std::mutex m_mutex;
    tagSOG3DParamToFpga m_param;
    std::map<uint8_t, SVibVideoMultiClip> m_clips;
};
