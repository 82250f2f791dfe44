#pragma once

#include <atomic>
#include <list>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/EFpgaParam.h"
#include "module/toFpgaFrame/FpgaFrameList.h"
#include "runtime/common/TypedIndex.h"

class COutputGroup;
class COutputSerialFrame;
class CDeviceSimulatorHelper;
class CArmToFpgaPLLConfig;
class CArmToFpgaVideoExchange;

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

// Describes one ARM-to-FPGA frame before it is wrapped for its link: target slot, board type and
// chip, the pause after the frame (and before it, for frames that need one), priority, control
// type, whether the raw link sends it, and the FPGA frame itself (`len` = data.size()).
struct tagSA2FCmdDeal {
    static constexpr size_t kHeadSize = 16;
    // Capacity of the frame data; a frame that does not fit is refused, never cut.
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

    uint16_t len() const { return static_cast<uint16_t>(data.size()); }

    // Head and body of a frame for the target.
    static tagSA2FCmdDeal make(uint16_t slot, ESubBoardID boardType, uint8_t chipIdx, uint8_t intervalMs,
                               const std::vector<uint8_t>& body);
};

// What a batch of parameter frames carries.
enum EBatchParamType : uint8_t {
    EBatchParamType_Normal = 0,
    EBatchParamType_Fade = 2,
    EBatchParamType_Picture = 3,
    EBatchParamType_StationLogo = 4,
};

// The closing frames of one batch.
class CArmToFpgaFrameBatch {
  public:
    CArmToFpgaFrameBatch(bool longPause, std::vector<SBoard> boards, EBatchParamType type)
        : m_longPause(longPause), m_boards(std::move(boards)), m_type(type) {}
    SFrameWrapperList fillFrames() const;

  private:
    bool m_longPause;
    std::vector<SBoard> m_boards;
    EBatchParamType m_type;
};

using OutputGroupList = std::vector<std::shared_ptr<COutputGroup>>;

// Builds ARM-to-FPGA parameter frames and hands them to the links. Builders named X_ex return
// their frames and send nothing; the same name without _ex sends. One object exists, owned by
// the device data; the builders that need no state are class-level.
class CArmToFpgaFrame {
  public:
    static constexpr uint8_t kCmdBoardInfoRequest = 0x09;
    static constexpr uint8_t kCmdFlash = 0x9E;
    static constexpr size_t kMaxFlashData = 3396;
    static constexpr size_t kLinkHeaderSize = 32;
    // Largest receiving-card layout block a layout frame carries (the data less its 28 lead bytes).
    static constexpr size_t kMaxLayoutBlock = 3428;
    // A debug frame holds at least the bytes its slot, interval and board type come from.
    static constexpr size_t kMinDebugFrame = 7;

    CArmToFpgaFrame(CDeviceSimulatorHelper* owner, const std::string& name);
    ~CArmToFpgaFrame();
    CArmToFpgaFrame(const CArmToFpgaFrame&) = delete;
    CArmToFpgaFrame& operator=(const CArmToFpgaFrame&) = delete;

    // ---- sending paths ----
    // Null (with an error line) when the record's data exceed kMaxData.
    static std::shared_ptr<SFrameWrapper> sendSFrameWrapper_ex(const tagSA2FCmdDeal& record,
                                                               const std::string& tag);
    static void sendSFrameWrapper(const tagSA2FCmdDeal& record, const std::string& tag);
    static std::shared_ptr<SFrameWrapper> sendSFrameWrapperSPI(const tagSA2FCmdDeal& record,
                                                               const std::string& tag);
    // The frames leave one after another, in list order, with no other sender's frame between.
    static void sendNormalComposistSerialFrames(const SFrameWrapperList& frames);
    static void sendOutputFrame(const std::shared_ptr<COutputSerialFrame>& group);
    // Moves the frames of that board out of the list, keeping the order of both.
    static SFrameWrapperList fiterSFrameWrapperList(SFrameWrapperList& frames, const SBoard& board);
    // A pause inside a frame group: the output thread sends nothing and waits that long.
    static SFrameWrapperList setDelayFrame_ex_Ms(CframeIntervalMs pause);
    static void log(const std::string& text);

    // ---- board requests, fans, flash ----
    static void detectAllBoardInfo(uint8_t unused);
    static void detectFanCtrlBoardInfo();
    static void SendFanCtrlInfo(uint16_t slot);
    static void SendFanHeartBeatInfo(uint16_t slot);
    static void SendBP_EXTFanCtrlInfo(const std::vector<uint8_t>& data);
    static void OpFlashAllSpeed(uint16_t slot, ESubBoardID boardType, const SOpFlashKey& key);
    static void A2FOpFlashAllSpeed(uint16_t slot, ESubBoardID boardType, uint8_t subCmd, uint8_t paramType,
                                   uint32_t p1, uint32_t p2, uint32_t p3, uint16_t length,
                                   const uint8_t* data);
    // Host bytes sent as one frame, unchanged.
    static void sendFpgaDebugCmd(const uint8_t* data, uint16_t length);

    // ---- parameter sets ----
    static FpgaParamSet getPowerOnParamFlag();
    static FpgaParamSet getInputBoardPowerOnParamFlag();
    static FpgaParamSet getParamFlagToFpgaWhenLoadPresetScene();
    static FpgaParamSet getParamFlagToFpgaWhenResetFactory();
    // {ogOsdParam} when a layer change of the group must also resend its video windows.
    static FpgaParamSet preCalParamSendToFpga(const FpgaParamSet& set,
                                              const std::shared_ptr<COutputGroup>& group);

    // ---- parameter push (the set is empty afterwards) ----
    void SetParamToFpga(FpgaParamSet& set, const OutputGroupList& groups, bool powerOn);
    void SetParamToFpga(FpgaParamSet&& set, const OutputGroupList& groups, bool powerOn) {
        SetParamToFpga(set, groups, powerOn);
    }
    void SetParamToFpga(FpgaParamSet& set, const std::vector<SBoard>& boards, bool powerOn);
    void SetParamToFpga(FpgaParamSet&& set, const std::vector<SBoard>& boards, bool powerOn) {
        SetParamToFpga(set, boards, powerOn);
    }
    SFrameWrapperList SetParamToFpga_ex(FpgaParamSet& set, const OutputGroupList& groups, bool powerOn);
    SFrameWrapperList SetParamToFpga_ex(FpgaParamSet& set, const std::vector<SBoard>& boards, bool powerOn);
    // The layer frame sequence; may add kinds to the set.
    SFrameWrapperList sendLayer_ex(FpgaParamSet& set, const std::vector<SBoard>& boards);
    SFrameWrapperList sendDisplayRelateFrames_ex(const FpgaParamSet& set, const std::vector<SBoard>& boards,
                                                 bool powerOn);
    // Held around every push, so the frames of one push are built against one model state.
    static std::recursive_mutex& pushMutex();

    // ---- batches ----
    static SFrameWrapperList setBatchStart_ex(const std::vector<SBoard>& boards, EBatchParamType type);
    static SFrameWrapperList setBatchStart_ex(const OutputGroupList& groups, EBatchParamType type);
    static SFrameWrapperList setBatchEnd_ex(const std::vector<SBoard>& boards, EBatchParamType type);
    static SFrameWrapperList setBatchEnd_ex(const OutputGroupList& groups, EBatchParamType type);

    // ---- power-on push and screen enabling ----
    // The burst that opens a power-on push: frames of the invalid type, sent as one serial group.
    static constexpr size_t kInvalidFrameCount = 256;
    static constexpr uint16_t kInvalidFrameDataLen = 1402;
    void setInvalidFrame();
    void paramInitStartPowerOn(const OutputGroupList& groups);
    void paramInitEndPowerOn(const OutputGroupList& groups);
    static void enableScreen(const OutputGroupList& groups);
    static SFrameWrapperList enableScreen_ex(const OutputGroupList& groups);
    static SFrameWrapperList enableScreen_ex(const std::vector<SBoard>& boards);
    static void enableScreenDirectly(const OutputGroupList& groups, bool enable);
    static SFrameWrapperList enableScreenDirectly_ex(const OutputGroupList& groups, bool enable);
    static SFrameWrapperList enableScreenDirectly_ex(const std::vector<SBoard>& boards, bool enable);
    static SFrameWrapperList setDisableOutputPort_ex();
    static SFrameWrapperList setDisableOutputPort_ex(const std::vector<SBoard>& boards);
    static void setDisableOutputPort();
    static SFrameWrapperList disableNetport_ex(uint8_t disable);
    static SFrameWrapperList disableNetport_ex(const std::vector<SBoard>& boards, uint8_t disable);
    static SFrameWrapperList disableNetport_ex(uint16_t slot, ESubBoardID type, uint8_t disable);
    static void setFiberOutputMode(uint16_t slot, ESubBoardID type);

    // ---- output-port areas and board grouping ----
    static uint8_t tranOutputPortAreaPortType(uint8_t portType, uint8_t speed);
    static SFrameWrapperList setOutputPortArea_ex(const std::vector<SBoard>& boards);
    static void deleteOutputPortArea_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setSubBoardInfoGrouping_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setSubBoardInfoGrouping_ex(const OutputGroupList& groups);
    static SFrameWrapperList setSubBoardInfoGrouping_ex();
    static void clearSubBoardBindGroup(const std::vector<SBoard>& boards);

    // ---- video output areas and background ----
    static SFrameWrapperList setOutputVideoArea_ex(const std::vector<SBoard>& boards);
    static void deleteOutputVideoArea(const std::vector<SBoard>& boards);
    static SFrameWrapperList setBackground_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setBackground_ex(const OutputGroupList& groups);

    // ---- net-port backup and receiving-card layout ----
    static SFrameWrapperList setNetportBackup_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setNetportBackup_ex();
    static void setNetportBackup();
    static SFrameWrapperList enableLayout_ex(const std::vector<SBoard>& boards, uint8_t enable);
    static SFrameWrapperList setLayout_ex(const std::vector<SBoard>& boards, SGlobalPort port, uint8_t value,
                                          const uint8_t* data, uint16_t len, int useStored);
    static SFrameWrapperList setLayoutConnectionData_ex(const std::vector<SBoard>& boards, SGlobalPort port,
                                                        uint8_t value, const uint8_t* data, uint16_t len,
                                                        int useStored);
    static void setLayoutConnectionData(const std::vector<SBoard>& boards, SGlobalPort port, uint8_t value,
                                        const uint8_t* data, uint16_t len, int useStored);
    static SFrameWrapperList EnableLayoutConnection_ex(const std::vector<SBoard>& boards);
    static void EnableLayoutConnection(const OutputGroupList& groups) {}

    // ---- builders filled by the input, timing, colour, effect and 3D frames ----
    // Each returns the frames of its boards; until its feature lands it builds none.
    static SFrameWrapperList setInputVideoEDID_ex(uint16_t slot, ESubBoardID type, uint8_t portIdx);
    static void setInputVideoEDID(uint16_t slot, ESubBoardID type, uint8_t portIdx);
    static SFrameWrapperList setBalance_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList setVideoPictureAdjust_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList setGamutConversionCoefficient_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setOutputVideoHDR_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setOutputVideoHDR_ex(const OutputGroupList& groups);
    // Input-video frames of the boards once their ports left layers; the plain form sends them.
    static SFrameWrapperList deleteInputVideo_ex(const std::vector<SBoard>& boards);
    static void deleteInputVideo(const std::vector<SBoard>& boards);
    // Clears the error codes of the boards at that slot and type, chip `chipIdx`; sent at once.
    static void resetErrCode(uint16_t slot, ESubBoardID type, uint8_t chipIdx);
    static SFrameWrapperList setInputVideoBright_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList setNetportBright_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setSubBoardHdcpEnable_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList setOutputVideoBright_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList setGrayRangeExtend_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList setInputVideo_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setFadeinFadeout(const std::vector<SBoard>& boards);
    static SFrameWrapperList setOGOutputBitWidth_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setTestMode_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setTestModeRgb_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setTrimming_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setCameraCorrect_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setFreezeScreen_ex(const std::vector<SBoard>& boards, bool freeze);
    static SFrameWrapperList setIT6615IOParam_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setOutputVideoTiming_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setFreqMultArea_ex(const std::vector<SBoard>& boards, uint8_t area);
    static SFrameWrapperList enable3D_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList set3DParam_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setFreqMultParam_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setFiberOutputMode_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList sendHdbtRelateFrames_ex(uint16_t slot, ESubBoardID type);
    static SFrameWrapperList setVsync_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setTagCoefficient_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setTagCoefficient_ex(OutputGroupList groups);
    static SFrameWrapperList setScalerParam_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setScalerParam_ex(OutputGroupList groups);
    // The output boards have no layers any more (one frame per board).
    static SFrameWrapperList deleteScalerParam_ex(const std::vector<SBoard>& boards);
    static void deleteScalerParam(const std::vector<SBoard>& boards);
    static SFrameWrapperList setOutputLayerColor_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setColorKey_ex(const std::vector<SBoard>& boards);
    static SFrameWrapperList setVirtualPixel_ex(const std::vector<SBoard>& boards);

    // ---- per-model objects (empty while the model registers none) ----
    CArmToFpgaPLLConfig* getPllconfig() const { return m_pllConfig.get(); }
    CArmToFpgaVideoExchange* getVideoExchange() const { return m_videoExchange.get(); }

    static std::atomic<bool> m_PauseDetectBoards;

    // Ports asked and EDID answers received (the answer handler counts on the data-manager
    // thread while the read-back event polls).
    std::atomic<uint16_t>& getDetectPortCnt() { return m_detectPortCnt; }
    std::atomic<uint16_t>& getRcvPortCnt() { return m_rcvPortCnt; }

    // ---- maintenance frames of single boards (CArmToFpgaFrameMaintenance.cpp) ----
    static constexpr uint8_t kCmdLowUpgrade = 0x06;
    static constexpr uint8_t kCmdFrontLight = 0x07;
    static constexpr uint8_t kCmdCalibrateShield = 0x57;
    static constexpr uint8_t kCmdEdidRequest = 0xA1;
    static constexpr uint8_t kCmdIte6805Config = 0x04;
    // Largest front-light message one frame carries.
    static constexpr size_t kMaxFrontLightBytes = 3436;
    // One low-level flash frame (command 6) to a chip of a board, on the channel the caller names
    // (SPI, raw link or the I2C-7 channel); `buffer` holds `bufferLen` bytes, a short buffer is
    // padded with zeros.
    static void sLowUpgrade(uint16_t slot, ESubBoardID boardType, EBoardChipType chipType, uint8_t chipIdx,
                            uint8_t subCmd, uint32_t value, uint32_t length, const uint8_t* buffer,
                            size_t bufferLen, CframeIntervalMs interval, EFrameChannelType channel);
    // Calibration-shield frames to every chip of every present output board, side by side.
    static void setCalibratShield(uint8_t mode, const uint8_t* buffer, int length);
    // The front-light message relayed through the FPGA (not sent); empty when n is out of range.
    static std::list<std::shared_ptr<SFrameWrapper>> sendFrontLightControlFrame(const uint8_t* buffer,
                                                                                int length);
    // One EDID request per video output port with a display attached; adds the requests to count.
    static void detectEDID(uint16_t& count);
    // The main board's HDMI receiver state for its FPGA, over SPI.
    static void sendITE6805Config();

    // ---- frames the host's device commands send (CArmToFpgaFrameDeviceCommands.cpp) ----
    // Net-port brightness of every available output board from the net-port groups.
    void setNetportBright();

  private:
    template <class Targets>
    void timedPush(FpgaParamSet& set, const Targets& targets, bool powerOn, const char* targetName);
    static void sendToLink(const std::shared_ptr<SFrameWrapper>& frame);
    static uint8_t fpgaFlashSubCmd(uint8_t subCmd);

    CDeviceSimulatorHelper* m_owner;
    std::unique_ptr<CArmToFpgaPLLConfig> m_pllConfig;
    std::unique_ptr<CArmToFpgaVideoExchange> m_videoExchange;
    std::atomic<uint16_t> m_detectPortCnt{0};
    std::atomic<uint16_t> m_rcvPortCnt{0};
};
