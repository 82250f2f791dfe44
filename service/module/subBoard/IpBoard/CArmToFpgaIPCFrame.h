#pragma once

#include <cstdint>

#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/FpgaFrameList.h"

// Frames for the IP-camera input boards' FPGA. The frame bodies come with the IP-camera board
// frames; until then no frame is built.
class CArmToFpgaIPCFrame {
  public:
    static SFrameWrapperList setIpBoardNetwork_ex(uint16_t /*slot*/, ESubBoardID /*type*/, uint8_t /*arg*/) {
        return {};
    }
    static SFrameWrapperList setIpcLayerInfos_ex(uint16_t /*slot*/, ESubBoardID /*type*/, uint8_t /*arg*/) {
        return {};
    }
};
