#pragma once

#include <string>
#include <vector>

#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/FpgaFrameList.h"

// Background-image frames of the parameter push. The frame bodies come with the background-image
// feature; the sends are kept so their order shows.
class CA2FBackgroundImgFrame {
  public:
    static void sendBackGroundImageParamAndData(const std::vector<SBoard>& boards);
    static void sendBackGroundImageParam(const std::vector<SBoard>& boards);
    static SFrameWrapperList backgroundImageParam_ex(const std::vector<SBoard>& boards, uint8_t arg);
    // The sends asked for, by name, in order.
    static std::vector<std::string> getSends();
};
