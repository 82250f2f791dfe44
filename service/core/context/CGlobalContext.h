#pragma once

#include <cstdint>

#include "core/frame/SFrameWrapper.h"

namespace core {

// The host command being handled on the calling thread; code that pushes changes caused by the
// command stamps them with its identifier and interface.
class CGlobalContext {
  public:
    struct context {
        tagSInterface interfaceInfo{};
        uint16_t cmdId = 0;
    };

    static void Clear();
    static void SetInterfaceInfo(const tagSInterface& info);
    static void SetCmdId(uint16_t cmdId);
    static tagSInterface GetInterfaceInfo();
    static uint16_t GetCmdId();

  private:
    static thread_local context m_context;
};

}  // namespace core
