#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/frame/CBaseFrame.h"
#include "module/base/simulator/IFrame0AUpdate.h"
#include "runtime/common/ObjectObserver.h"

// Receiver of the FPGA's board-status packets (command 0x0a). One sweep may span several packets;
// they are collected per receiving channel and each complete sweep goes to the observers, in
// packet order, on the data-manager thread.
class CFpgaToArmFrame0a : public CFpgaToArmBaseFrame, public ObjectObserver<IFrame0AUpdate> {
  public:
    static constexpr size_t kMinPacketBytes = 56;
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kSlotOffset = 1;
    static constexpr size_t kChipIdxOffset = 7;
    static constexpr size_t kPacketCountOffset = 17;
    static constexpr size_t kPacketIndexOffset = 18;
    static constexpr size_t kSumDataLenOffset = 22;
    static constexpr size_t kMaxSumDataLen = 3432;
    static constexpr size_t kMaxRecordLen = 3456;
    // Every record carries at least its 32-byte common part.
    static constexpr size_t kMinRecordLen = 32;
    // A report has at most 255 packets (its count is one byte); the 256th held packet proves
    // the list can never complete.
    static constexpr size_t kMaxHeldPackets = 256;
    static constexpr size_t kFirstRecordSlotOffset = 26;
    static constexpr size_t kFirstRecordTypeOffset = 32;

    struct SFrameWrapperDataInfo {
        std::vector<std::shared_ptr<SFrameWrapper>> frames;
        bool complete = false;
    };

    // Attaches the device data of the device model.
    explicit CFpgaToArmFrame0a(std::string className);
    // Attaches the given receiver instead (a receiver of its own, without the device model).
    CFpgaToArmFrame0a(std::string className, IFrame0AUpdate* receiver);

    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override;
    bool isComplete() override;
    FrameList process() override;

    static bool isFrameValid(const std::shared_ptr<SFrameWrapper>& frame);
    static std::shared_ptr<SFrameWrapper> get0aFrameHeader(const std::shared_ptr<SFrameWrapper>& frame);
    void notifyDataChanged(const std::vector<std::shared_ptr<SFrameWrapper>>& frames);

  private:
    void holdPacket(const std::shared_ptr<SFrameWrapper>& frame);

    std::map<EFrameChannelType, SFrameWrapperDataInfo> m_channels;
};
