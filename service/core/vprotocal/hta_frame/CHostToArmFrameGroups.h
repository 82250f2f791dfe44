#pragma once

#include "core/vprotocal/hta_frame/CHostToArmBaseFrame.h"

// One class per command group (the high byte of the command word), home of what the commands of
// a group share. Each behaves exactly like the handler base.
#define TRELLAN_HOST_GROUP_CLASS(NAME)                                                      \
    class NAME : public CHostToArmBaseFrame {                                               \
      public:                                                                               \
        explicit NAME(std::string className) : CHostToArmBaseFrame(std::move(className)) {} \
        FrameList process() override { return CHostToArmBaseFrame::process(); }             \
    }

TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame00);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame04);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame0b);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame10);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame20);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame30);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame31);

#undef TRELLAN_HOST_GROUP_CLASS
