#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/output/COutputFrames.h"
#include "runtime/thread/IBaseThread.h"
#include "runtime/timer/CTimerThread.h"

// Record of the last send to one destination.
struct _tagSLastFrameSendTime {
    uint16_t slot = 0;
    FrameBoardType boardType = 0;
    uint8_t unsharedBandwithChipIdx = 0;
    uint64_t time = 0;
    CframeIntervalUs interval{};

    static bool spValueCmp(const std::shared_ptr<_tagSLastFrameSendTime>& a,
                           const std::shared_ptr<_tagSLastFrameSendTime>& b) {
        return a->time + a->interval.getValue() < b->time + b->interval.getValue();
    }
};

// Output thread of the host channels, the front panel, the light board and the external serial
// port; base of the FPGA output threads. Everything queued at one wake-up goes out as one serial
// frame, members at least 100 us apart and as far apart as their intervals ask.
class CBaseOutputThread : public IBaseThread {
  public:
    static constexpr uint8_t kStateStopped = 0;
    static constexpr uint8_t kStateRunning = 1;
    static constexpr uint8_t kStatePaused = 2;
    static constexpr uint32_t kBasePassPauseUs = 200;
    static constexpr std::chrono::milliseconds kStopPoll{50};

    explicit CBaseOutputThread(const std::string& threadName);
    ~CBaseOutputThread() override;

    virtual bool isAdapted(EFrameChannelType type);
    virtual void initThread();
    virtual uint8_t getOutputState() { return m_outputState.load(); }
    virtual void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame);
    virtual bool isOutputFrameThrough(const std::shared_ptr<COutputBaseFrame>& frame);
    virtual bool isTimeToSend(COutputBaseFrame* frame);
    virtual bool isToDiscard(COutputBaseFrame* frame) { return false; }
    virtual void send(const std::shared_ptr<SFrameWrapper>& frame);
    virtual void outputFrameSent(COutputBaseFrame* frame);
    virtual int64_t getCurrentTimems();

    std::list<std::shared_ptr<COutputBaseFrame>> getFrames();
    std::shared_ptr<COutputSerialFrame> getOutputFrame();
    void updateSentTime(COutputBaseFrame* frame);

  protected:
    void ThreadRun() override;
    void onThreadExit() override;
    uint64_t now() const;

    std::list<std::shared_ptr<COutputBaseFrame>> m_queue;
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::shared_ptr<_tagSLastFrameSendTime> m_lastSend;
    uint32_t m_passPauseUs = kBasePassPauseUs;
    std::string m_name = "CBaseOutputThread";
    std::atomic<uint8_t> m_outputState{kStateStopped};
};

// Whether an available board of that type is an input, output or preview board (the boards an
// every-slot frame keeps busy).
bool isVideoBoardType(uint8_t boardType);

// Mode of the network thread towards the receiving cards.
enum EFpgaLanOutputToRcv : int32_t {
    OTH_AUTODETECT_RCV = 0,
    OTH_INCOMPATIBLE_AUTODETECT_RCV = 1,
};

// The FPGA family: a pending table per destination (board type, chip index, slot), so frames for
// different destinations go side by side while each destination keeps its order and intervals.
// Transparent receiving-card traffic is protected from automatic receiving-card detection: while
// it is queued (and for 6 s after the last of it), detection frames are dropped.
class CFpgaLanOutputThread : public CBaseOutputThread, public CTimerThread {
  public:
    using CBaseOutputThread::m_name;
    static constexpr uint32_t kLanPassPauseUs = 50;
    static constexpr uint16_t kEverySlot = 0xFFFF;
    static constexpr int32_t kFrontPriority = 4;
    static constexpr int kTimerBasePeriodMs = 200;
    static constexpr int kAutoDetectDelayMs = 6000;

    explicit CFpgaLanOutputThread(const std::string& threadName);
    ~CFpgaLanOutputThread() override;

    bool isAdapted(EFrameChannelType type) override { return type == FrameChannelType_ATF_LAN; }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override;
    bool isTimeToSend(COutputBaseFrame* frame) override;
    bool isToDiscard(COutputBaseFrame* frame) override;
    void send(const std::shared_ptr<SFrameWrapper>& frame) override;
    void outputFrameSent(COutputBaseFrame* frame) override;
    void timerEvent(int32_t timerId) override;

    void setOthToRcvMode(EFpgaLanOutputToRcv mode);
    EFpgaLanOutputToRcv getOthToRcvMode() const { return m_mode.load(); }
    std::string fpgaLanOutputToRcvEnumToString(EFpgaLanOutputToRcv mode);
    void setDelayToAutoDetectTimer();
    _eFrameCompositeType isCompositeTypeFrameInQueue();
    // Blocks while the frame with that key is part of the transfer being sent (at most limit + 1
    // checks, waitMs apart). Never call it on the output thread itself.
    void waitFrameSent(uint64_t frameKey, int32_t waitMs, int32_t limit);

  protected:
    void ThreadRun() override;
    void onThreadExit() override;
    std::shared_ptr<COutputBaseFrame> getCpFrame();
    void filterCPTypeFrame();
    std::shared_ptr<COutputBaseFrame> selectFrame();
    void outputFrameProgress(COutputBaseFrame* frame);
    void addTimeStamp(const std::shared_ptr<SFrameWrapper>& w);
    void updateSentTimes(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers);
    void queueInTable(const std::shared_ptr<COutputBaseFrame>& frame);
    bool conflictsWithTransparentTraffic();

    SlotFrameMap m_pending;
    std::map<std::pair<FrameBoardType, uint8_t>, std::list<std::shared_ptr<_tagSLastFrameSendTime>>>
        m_sendTimes;

    std::mutex m_ccMutex;
    std::list<std::shared_ptr<COutputBaseFrame>> ccFrames;
    std::mutex m_cpTypeMutex;
    std::map<_eFrameCompositeType, std::list<std::shared_ptr<COutputBaseFrame>>> m_cpTypeFrames;
    std::atomic<EFpgaLanOutputToRcv> m_mode{OTH_AUTODETECT_RCV};
    std::mutex m_timerIdMutex;
    int32_t m_autoDetectTimerId = 0;

    uint64_t m_framesSent = 0;
    uint64_t m_framesInTransfer = 0;
    std::shared_ptr<COutputBaseFrame> m_currentTransfer;
    std::list<std::shared_ptr<SFrameWrapper>> m_currentWrappers;  // under m_queueMutex
};

class CFpgaSpiOutputThread : public CFpgaLanOutputThread {
  public:
    static constexpr uint32_t kSpiPassPauseUs = 1000;
    explicit CFpgaSpiOutputThread(const std::string& threadName);
    ~CFpgaSpiOutputThread() override;
    bool isAdapted(EFrameChannelType type) override { return type == FrameChannelType_ATF_SPI; }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override { queueInTable(frame); }
    void send(const std::shared_ptr<SFrameWrapper>& frame) override;
};

class CArmIICOutputThread : public CFpgaLanOutputThread {
  public:
    static constexpr uint32_t kIicPassPauseUs = 50000;
    explicit CArmIICOutputThread(const std::string& threadName);
    ~CArmIICOutputThread() override;
    bool isAdapted(EFrameChannelType type) override { return type == FrameChannelType_ARM_IIC7; }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override { queueInTable(frame); }
    void send(const std::shared_ptr<SFrameWrapper>& frame) override;
};
