#pragma once

#include "core/frame/CBaseFrame.h"

// Answer-frame classes, created by name only; no received frame is ever given their names.
class CArmToHostFrame00 : public CArmToHostBaseFrame {
  public:
    explicit CArmToHostFrame00(std::string className) : CArmToHostBaseFrame(std::move(className)) {}
    FrameList process() override { return {}; }
};

#define TRELLAN_ATH_ANSWER_CLASS(NAME)                                                    \
    class NAME : public CArmToHostFrame00 {                                               \
      public:                                                                             \
        explicit NAME(std::string className) : CArmToHostFrame00(std::move(className)) {} \
        FrameList process() override { return {}; }                                       \
    }

TRELLAN_ATH_ANSWER_CLASS(CArmToHostFrame00ef);
TRELLAN_ATH_ANSWER_CLASS(CArmToHostFrame00F1);
TRELLAN_ATH_ANSWER_CLASS(CArmToHostFrame00F2);
TRELLAN_ATH_ANSWER_CLASS(CArmToHostFrame00F3);
TRELLAN_ATH_ANSWER_CLASS(CArmToHostFrame00F4);
TRELLAN_ATH_ANSWER_CLASS(CArmToHostFrame00F5);

#undef TRELLAN_ATH_ANSWER_CLASS
