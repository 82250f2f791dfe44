#pragma once

#include <memory>
#include <set>

#include "core/vprotocal/hta_frame/CHostToArmBaseFrame.h"

class COutputGroup;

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

// Output groups (screens) and their features.
class CHostToArmFrame10 : public CHostToArmBaseFrame {
  public:
    // The kind for which the FPGA frame builder first recomputes the IP-camera layer layouts,
    // which span every group.
    static constexpr EFpgaParam kIpcLayerLayoutKind = ipcLayerLayout;

    explicit CHostToArmFrame10(std::string className) : CHostToArmBaseFrame(std::move(className)) {}
    FrameList process() override { return CHostToArmBaseFrame::process(); }

    // Sends the FPGA parameters of the given kinds for the group; inside a batch of changes the
    // kinds are kept with the group (added to those already kept) until the batch ends.
    static void SendParamToFpga(const std::shared_ptr<COutputGroup>& group, std::set<EFpgaParam>& kinds);
};
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame20);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame30);
TRELLAN_HOST_GROUP_CLASS(CHostToArmFrame31);

#undef TRELLAN_HOST_GROUP_CLASS
