#pragma once

#include <memory>
#include <string>

#include "core/frame/SFrameWrapper.h"

class CBaseFrame;

// Turns a received frame into the name of its handler class and creates the handler.
class CBaseFrameFactory {
  public:
    static constexpr const char* TAG = "CBaseFrameFactory";

    static std::string frameCls(const std::shared_ptr<SFrameWrapper>& frame);
    static std::shared_ptr<CBaseFrame> createFrame(const std::shared_ptr<SFrameWrapper>& frame);
};
