#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "runtime/common/TypedIndex.h"

class COutputGroup;

using EFpgaParamKind = int32_t;

// One full-speed flash operation behind a board's FPGA.
struct SOpFlashKey {
    uint8_t subCmd = 0;
    uint8_t paramType = 0;
    uint32_t offset = 0;
    uint32_t reserved = 0;
    uint32_t length = 0;
    std::vector<uint8_t> data;
    CframeIntervalMs interval;
};

// Describes one ARM-to-FPGA frame before it is wrapped for its link.
struct tagSA2FCmdDeal {
    static constexpr size_t kHeadSize = 16;
    static constexpr size_t kMaxData = 3456;

    uint16_t slot = 0;
    ESubBoardID boardType = ESubBoardID_None;
    uint8_t chipIdx = 0;
    CframeIntervalUs interval;
    CframeIntervalUs previousInterval;
    int32_t priority = 1;
    EFrameControlType ctlType = FrameControlType_UNKNOWN;
    // 0 keeps the frame off the raw link.
    int32_t sendEnable = 1;
    // The FPGA frame: the 16-byte head, the command byte and its data.
    std::vector<uint8_t> data;

    // Head and body of a frame for the target.
    static tagSA2FCmdDeal make(uint16_t slot, ESubBoardID boardType, uint8_t chipIdx, uint8_t intervalMs,
                               const std::vector<uint8_t>& body);
};

// Builds ARM-to-FPGA parameter frames and hands them to the link. This holds the frames the
// board models send; the picture parameters are built elsewhere.
class CArmToFpgaFrame {
  public:
    static constexpr uint8_t kCmdBoardInfoRequest = 0x09;
    static constexpr uint8_t kCmdFlash = 0x9E;
    static constexpr size_t kMaxFlashData = 3396;
    static constexpr size_t kLinkHeaderSize = 32;

    static std::shared_ptr<SFrameWrapper> sendSFrameWrapper_ex(const tagSA2FCmdDeal& record,
                                                               const std::string& tag);
    static void sendSFrameWrapper(const tagSA2FCmdDeal& record, const std::string& tag);
    static std::shared_ptr<SFrameWrapper> sendSFrameWrapperSPI(const tagSA2FCmdDeal& record,
                                                               const std::string& tag);

    static void detectAllBoardInfo(uint8_t unused);
    static void detectFanCtrlBoardInfo();
    static void SendFanCtrlInfo(uint16_t slot);
    static void SendFanHeartBeatInfo(uint16_t slot);
    static void SendBP_EXTFanCtrlInfo(const std::vector<uint8_t>& data);
    static void OpFlashAllSpeed(uint16_t slot, ESubBoardID boardType, const SOpFlashKey& key);
    static void A2FOpFlashAllSpeed(uint16_t slot, ESubBoardID boardType, uint8_t subCmd, uint8_t paramType,
                                   uint32_t p1, uint32_t p2, uint32_t p3, uint16_t length,
                                   const uint8_t* data);
    // Kinds of parameters the power-on push sends.
    static std::set<EFpgaParamKind>& getPowerOnParamFlag();
    // The kind that makes SetParamToFpga send the groups' layer frames.
    static constexpr EFpgaParamKind kLayerFrames = 34;

    // The burst that opens a power-on push: frames of the invalid type, sent as one serial group.
    static constexpr size_t kInvalidFrameCount = 256;
    static constexpr uint16_t kInvalidFrameDataLen = 1402;
    void setInvalidFrame();
    // Power-on push of every stored parameter of the device and the groups (the layer frames
    // included); the parameter frames themselves are built elsewhere.
    void paramInitStartPowerOn(const std::vector<std::shared_ptr<COutputGroup>>& groups);
    // Closes the power-on push; in a hot-standby pair it also applies each port's own disable
    // setting.
    void paramInitEndPowerOn(const std::vector<std::shared_ptr<COutputGroup>>& groups);
    // Sends every available output board's stored per-port disable settings.
    void setDisableOutputPort();

    static std::atomic<bool> m_PauseDetectBoards;

    // Frames of the given kinds for the groups (layer frames for kind 34).
    void SetParamToFpga(const std::set<EFpgaParamKind>& kinds,
                        const std::vector<std::shared_ptr<COutputGroup>>& groups, bool powerOn);
    // Asks for the EDID of every video output port; count = ports asked.
    void detectEDID(uint16_t& count);
    // Ports asked and EDID answers received (the answer handler counts on the data-manager
    // thread while the read-back event polls).
    std::atomic<uint16_t>& getDetectPortCnt() { return m_detectPortCnt; }
    std::atomic<uint16_t>& getRcvPortCnt() { return m_rcvPortCnt; }

    static CArmToFpgaFrame& getInstance();

    // Parameter sends asked of this builder, in order (the picture frames are built elsewhere).
    struct SSentParams {
        std::set<EFpgaParamKind> kinds;
        size_t groups = 0;
        bool powerOn = false;
    };
    std::vector<SSentParams> getSentParams() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_sentParams;
    }
    // Steps of the power-on push asked of this builder, in order, with the boards they reached.
    enum class EPowerOnStep { StartPowerOn, EndPowerOn, DisableOutputPorts };
    struct SPowerOnSend {
        EPowerOnStep step = EPowerOnStep::StartPowerOn;
        size_t groups = 0;
        std::vector<SBoard> boards;
    };
    std::vector<SPowerOnSend> getPowerOnSends() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_powerOnSends;
    }

    // ---- frames the host's device commands send ----
    // The debug frame: the host's bytes as one FPGA frame, unchanged (header included).
    static constexpr size_t kMinDebugFrame = 7;
    static void sendFpgaDebugCmd(const uint8_t* data, uint16_t length);
    // Clears the error codes of every available board with that slot and type.
    static constexpr uint8_t kCmdResetErrCode = 0x3C;
    static constexpr size_t kResetErrCodeFrame = 25;
    static void resetErrCode(uint16_t slot, ESubBoardID boardType, uint8_t chipIdx);
    // Net-port brightness of every available output board from the net-port groups.
    void setNetportBright();
    // Calibration shield (command 0x57) to every output board.
    static void setCalibratShield(uint8_t mode, const uint8_t* buffer, int length);
    // The kinds a factory reset leaves to be sent again for every output group.
    static std::set<EFpgaParamKind> getParamFlagToFpgaWhenResetFactory();
    // Net-port brightness and calibration-shield sends asked of this builder, in order.
    struct SDeviceCommandSend {
        std::string what;
        std::vector<uint8_t> data;
    };
    std::vector<SDeviceCommandSend> getDeviceCommandSends() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_deviceCommandSends;
    }

  private:
    void recordDeviceCommand(SDeviceCommandSend send);
    std::vector<SDeviceCommandSend> m_deviceCommandSends;
    static void sendToLink(const std::shared_ptr<SFrameWrapper>& frame);
    static uint8_t fpgaFlashSubCmd(uint8_t subCmd);

    std::atomic<uint16_t> m_detectPortCnt{0};
    std::atomic<uint16_t> m_rcvPortCnt{0};
    void recordPowerOn(SPowerOnSend send);

    mutable std::mutex m_recordMutex;
    std::vector<SSentParams> m_sentParams;
    std::vector<SPowerOnSend> m_powerOnSends;
};
