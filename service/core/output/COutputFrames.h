#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/frame/SFrameWrapper.h"

class CBaseOutputThread;
class COutputBaseFrame;

// The board type byte of a queued frame, as the frame wrapper carries it.
using FrameBoardType = uint8_t;
using _eFrameCompositeType = int32_t;
using OutputFrameList = std::list<std::shared_ptr<COutputBaseFrame>>;
using SlotFrameMap = std::map<std::pair<FrameBoardType, uint8_t>, std::map<uint16_t, OutputFrameList>>;

// Net-port area and layout parameters a composite type may carry (all zero here).
struct SNetportAreaAndLayoutParam {
    uint8_t bytes[28] = {};
};

// Composite descriptor of an output frame: its composite type and send progress.
class CCompostieBaseFrame {
  public:
    explicit CCompostieBaseFrame(_eFrameCompositeType type = 0) : m_type(type) {}
    virtual ~CCompostieBaseFrame() = default;

    virtual bool IsFilterType();
    virtual bool IsCompositeTypeInCompatibleWithCDAutoCard() { return false; }
    virtual SNetportAreaAndLayoutParam GetNetportAreaAndLayoutParam() { return {}; }
    virtual void FitledWay(OutputFrameList& frames, SlotFrameMap& slotMap);
    virtual bool IsNeedCalProgress() { return false; }
    virtual void calProgress(float fraction);
    virtual uint16_t getSendProgress();
    virtual void timeToSendProgress() {}

    void SetFrameCompositeType(_eFrameCompositeType type);
    _eFrameCompositeType GetFrameCompositeType();
    bool GetAutoSendProgressThreadStart() const { return m_autoStarted.load(); }
    void SetAutoSendProgressThreadStart() { m_autoStarted.store(true); }
    static void autoToSendProgress(const std::shared_ptr<CCompostieBaseFrame>& cp);

  private:
    std::mutex m_mutex;
    _eFrameCompositeType m_type;
    uint16_t m_progress = 0;
    std::atomic<bool> m_autoStarted{false};
};

// Root of the outgoing frames: one or more wrappers that know how to send themselves through an
// output thread. Attributes are read from one wrapper (the frame's own or its representative).
class COutputBaseFrame {
  public:
    // Pause after each send attempt of a member of a batch.
    static constexpr std::chrono::microseconds kMemberGap{100};

    COutputBaseFrame();
    virtual ~COutputBaseFrame() = default;

    virtual void send(CBaseOutputThread* thread) = 0;
    virtual std::list<std::shared_ptr<SFrameWrapper>> getFrameWrappers() = 0;
    virtual std::shared_ptr<SFrameWrapper> getFrameWrapper() = 0;
    virtual std::string getDebugString() const { return {}; }
    virtual bool isValid() { return true; }
    virtual std::string toString() const = 0;

    virtual EFrameChannelType channelType() const = 0;
    virtual uint32_t interval() const = 0;
    virtual uint32_t previousInterval() const = 0;
    virtual EFrameControlType ctlType() const = 0;
    virtual int32_t priority() const = 0;
    virtual uint16_t slot() const = 0;
    virtual uint8_t unsharedBandwithChipIdx() const = 0;
    virtual int32_t timeStamp() const = 0;
    virtual FrameBoardType boardType() const = 0;
    virtual uint64_t frameKey() const = 0;

    virtual bool IsNeedCalProgress() const { return m_cp->IsNeedCalProgress(); }
    virtual void calProgress(float fraction) const { m_cp->calProgress(fraction); }
    virtual uint16_t getSendProgress() const { return m_cp->getSendProgress(); }
    virtual std::shared_ptr<CCompostieBaseFrame> getCpFrame() const { return m_cp; }

    void setCpFrameType(_eFrameCompositeType type) { m_cp->SetFrameCompositeType(type); }
    _eFrameCompositeType getCpFrameType() const { return m_cp->GetFrameCompositeType(); }
    bool IsFrameInCompatibleWithCDAutoCard() const;
    static bool spValueCmp(const std::shared_ptr<COutputBaseFrame>& a,
                           const std::shared_ptr<COutputBaseFrame>& b) {
        return a->timeStamp() < b->timeStamp();
    }

  protected:
    std::string m_name = "COutputBaseFrame";
    std::shared_ptr<CCompostieBaseFrame> m_cp;
};

// Attribute accessors that read one wrapper.
class COutputWrapperAttrs : public COutputBaseFrame {
  public:
    EFrameChannelType channelType() const override { return w()->channelType; }
    uint32_t interval() const override { return w()->interval.getValue(); }
    uint32_t previousInterval() const override { return w()->previousInterval.getValue(); }
    EFrameControlType ctlType() const override { return w()->ctlType; }
    int32_t priority() const override { return w()->priority; }
    uint16_t slot() const override { return w()->slot; }
    uint8_t unsharedBandwithChipIdx() const override { return w()->unsharedBandwithChipIdx; }
    int32_t timeStamp() const override { return static_cast<int32_t>(static_cast<uint32_t>(w()->tm)); }
    FrameBoardType boardType() const override { return w()->boardType; }
    uint64_t frameKey() const override { return w()->frameKey; }

  protected:
    virtual const SFrameWrapper* w() const = 0;
};

class COutputRawFrame : public COutputWrapperAttrs {
  public:
    explicit COutputRawFrame(std::shared_ptr<SFrameWrapper> frame);

    void send(CBaseOutputThread* thread) override;
    std::list<std::shared_ptr<SFrameWrapper>> getFrameWrappers() override { return {m_frame}; }
    std::shared_ptr<SFrameWrapper> getFrameWrapper() override { return m_frame; }
    std::string toString() const override;

  protected:
    const SFrameWrapper* w() const override { return m_frame.get(); }

  private:
    std::shared_ptr<SFrameWrapper> m_frame;
};

// Frames sent one after the other, each when its pacing allows.
class COutputSerialFrame : public COutputBaseFrame {
  public:
    explicit COutputSerialFrame(const OutputFrameList& frames);
    explicit COutputSerialFrame(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers);

    void addOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) { m_frames.push_back(frame); }
    void send(CBaseOutputThread* thread) override;
    std::list<std::shared_ptr<SFrameWrapper>> getFrameWrappers() override;
    std::shared_ptr<SFrameWrapper> getFrameWrapper() override { return m_rep->getFrameWrapper(); }
    std::string getDebugString() const override;
    std::string toString() const override;
    size_t memberCount() const { return m_frames.size(); }

    EFrameChannelType channelType() const override { return m_rep->channelType(); }
    uint32_t interval() const override { return m_rep->interval(); }
    uint32_t previousInterval() const override { return m_rep->previousInterval(); }
    EFrameControlType ctlType() const override { return m_rep->ctlType(); }
    int32_t priority() const override { return m_rep->priority(); }
    uint16_t slot() const override { return m_rep->slot(); }
    uint8_t unsharedBandwithChipIdx() const override { return m_rep->unsharedBandwithChipIdx(); }
    int32_t timeStamp() const override { return m_rep->timeStamp(); }
    FrameBoardType boardType() const override { return m_rep->boardType(); }
    uint64_t frameKey() const override { return m_rep->frameKey(); }

  private:
    void chooseRepresentative();

    OutputFrameList m_frames;
    std::shared_ptr<COutputBaseFrame> m_rep;
};

// Frames sorted by destination and sent pass by pass, one frame per slot per pass.
class COutputParallelFrame : public COutputBaseFrame {
  public:
    explicit COutputParallelFrame(const SlotFrameMap& slotMap);
    explicit COutputParallelFrame(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers);

    void send(CBaseOutputThread* thread) override;
    std::list<std::shared_ptr<SFrameWrapper>> getFrameWrappers() override;
    std::shared_ptr<SFrameWrapper> getFrameWrapper() override { return m_rep->getFrameWrapper(); }
    std::string getDebugString() const override;
    std::string toString() const override;

    OutputFrameList getSlotFront() const;
    OutputFrameList getTimeFiltered(CBaseOutputThread* thread, const OutputFrameList& frames) const;
    void removeSent(const OutputFrameList& frames);
    const SlotFrameMap& slotMap() const { return m_slotMap; }

    EFrameChannelType channelType() const override { return m_rep->channelType(); }
    uint32_t interval() const override { return m_rep->interval(); }
    uint32_t previousInterval() const override { return m_rep->previousInterval(); }
    EFrameControlType ctlType() const override { return m_rep->ctlType(); }
    int32_t priority() const override { return m_rep->priority(); }
    uint16_t slot() const override { return m_rep->slot(); }
    uint8_t unsharedBandwithChipIdx() const override { return m_rep->unsharedBandwithChipIdx(); }
    int32_t timeStamp() const override { return m_rep->timeStamp(); }
    FrameBoardType boardType() const override { return m_rep->boardType(); }
    uint64_t frameKey() const override { return m_rep->frameKey(); }
    bool IsNeedCalProgress() const override { return m_rep->IsNeedCalProgress(); }
    void calProgress(float fraction) const override { m_rep->calProgress(fraction); }
    uint16_t getSendProgress() const override { return m_rep->getSendProgress(); }
    std::shared_ptr<CCompostieBaseFrame> getCpFrame() const override { return m_rep->getCpFrame(); }

  private:
    void chooseRepresentative();

    SlotFrameMap m_slotMap;
    std::shared_ptr<COutputBaseFrame> m_rep;
};
