#pragma once

class CArmToFpgaFrame;

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/vprotocal/hta_frame/CHostToArmBaseFrame.h"

class COutputGroup;
class IDataToHost;
class IBaseStoreParam;
class CBasicData;
class CSecurityData;

// One class per command group (the high byte of the command word), home of what the commands of
// a group share. Each behaves exactly like the handler base.
#define TRELLAN_HOST_GROUP_CLASS(NAME)                                                      \
    class NAME : public CHostToArmBaseFrame {                                               \
      public:                                                                               \
        explicit NAME(std::string className) : CHostToArmBaseFrame(std::move(className)) {} \
        FrameList process() override { return CHostToArmBaseFrame::process(); }             \
    }

// Device and system commands. Besides the base they share the few steps every one of them takes:
// pushes tagged with the frame in hand, and save requests.
class CHostToArmFrame00 : public CHostToArmBaseFrame {
  public:
    explicit CHostToArmFrame00(std::string className) : CHostToArmBaseFrame(std::move(className)) {}
    FrameList process() override { return CHostToArmBaseFrame::process(); }

  protected:
    // The push objects registered under these names, tagged with this frame's command identifier
    // and source, handed to the active-upload thread in one go (names not registered are skipped).
    void pushToHost(std::initializer_list<const char*> names) const;
    // Tags the given push objects as above and hands them over in one go.
    void pushToHost(const std::vector<std::shared_ptr<IDataToHost>>& pushes) const;
    // One save request for the objects; immediately skips the save thread's quiet second.
    static void saveParams(const std::set<IBaseStoreParam*>& params, bool immediately);
    const tagSInterface& sourceInterface() const;
    // The running device's data objects (null before the device model exists).
    static CBasicData* basicData();
    static CSecurityData* securityData();
    // The running device's FPGA frame builder (null before the device model exists).
    static CArmToFpgaFrame* fpgaFrames();
    // The received frame as hex at debug level (never for frames that carry a password).
    void logFrame() const;
    // Bytes of the payload that were really received from the offset on.
    size_t payloadPresent(size_t offset = 0) const;
};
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
