#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "runtime/common/TypedIndex.h"

// Header of a host's transparent receiving-card request, as it starts the command data.
#pragma pack(push, 1)
struct tagSSendToRcvHeader {
    static constexpr uint8_t kFlagGroupOnly = 0x01;
    static constexpr uint8_t kFlagsBackBoard = 0x0C;

    uint16_t port = 0;  // device-wide output port; 0xFFFF: every port
    uint8_t group = 0;
    uint8_t flags = 0;
};
#pragma pack(pop)
static_assert(sizeof(tagSSendToRcvHeader) == 4, "host request layout");

// Wraps receiving-card packets in FPGA transparent commands for the raw link; the FPGA passes
// them out of the chosen output ports.
class CArmToRcvCardFrame {
  public:
    static constexpr uint8_t kFpgaCmdTransparent = 1;
    static constexpr uint8_t kRcvPacket = 0xCC;
    // Packet head before the data: marker, port on chip, port count, data length.
    static constexpr size_t kPacketHead = 7;
    static constexpr size_t kMaxData = tagSA2FCmdDeal::kMaxData - tagSA2FCmdDeal::kHeadSize - kPacketHead;
    static constexpr size_t kMaxRequest = 16384;
    static constexpr size_t kMinFrame = 64;
    static constexpr uint16_t kAllPorts = 0xFFFF;
    static constexpr uint16_t kBackBoardFpgaSlot = 0xFFFF;

    static std::shared_ptr<SFrameWrapper> SendFrameTransParentToRcv_ex(const tagSA2FCmdDeal& record);
    static void SendFrameTransParentToRcv(const tagSA2FCmdDeal& record);
    static std::vector<std::shared_ptr<SFrameWrapper>> loadRcvCardParam_ex(const std::vector<SBoard>& boards);
    static void sendToRcv(SGlobalPort port, SScreenGroupId group, const tagSSendToRcvHeader* header,
                          const uint8_t* data, uint16_t len, CframeIntervalUs interval);
};
