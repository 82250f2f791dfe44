#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/factory/CObject.h"
#include "core/frame/SFrameWrapper.h"

using FrameList = std::vector<std::shared_ptr<SFrameWrapper>>;

// Base of every frame handler. A parser keeps one handler per class name and, for each frame,
// calls setFrameWrapper, isReady, isComplete, process and response with each result frame.
class CBaseFrame : public CObject {
  public:
    explicit CBaseFrame(std::string className) : CObject(std::move(className)) {}
    ~CBaseFrame() override = default;

    virtual void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) { m_frame = std::move(frame); }
    virtual bool isComplete() { return true; }
    virtual bool isReady() { return true; }
    virtual FrameList process() { return {}; }
    virtual void response(const std::shared_ptr<SFrameWrapper>& frame) {}

    const std::shared_ptr<SFrameWrapper>& getFrameWrapper() const { return m_frame; }

  protected:
    // Hands a result frame to the output side (empty pointers are skipped).
    static void sendToOutput(const std::shared_ptr<SFrameWrapper>& frame);

    std::shared_ptr<SFrameWrapper> m_frame;
};

// Base of the answer-frame classes; they are created by name only.
class CArmToHostBaseFrame : public CBaseFrame {
  public:
    explicit CArmToHostBaseFrame(std::string className) : CBaseFrame(std::move(className)) {}
    ~CArmToHostBaseFrame() override = default;
};

// Base of the handlers of frames from the FPGA.
class CFpgaToArmBaseFrame : public CBaseFrame {
  public:
    explicit CFpgaToArmBaseFrame(std::string className) : CBaseFrame(std::move(className)) {}
    ~CFpgaToArmBaseFrame() override = default;

    using CBaseFrame::setFrameWrapper;
    bool isComplete() override { return true; }
    FrameList process() override { return localProcess(); }
    void response(const std::shared_ptr<SFrameWrapper>& frame) override { sendToOutput(frame); }
    virtual void setFrameWrapper(const std::shared_ptr<SFrameWrapper>& frame, bool) { m_frame = frame; }
    virtual FrameList localProcess() { return {}; }
};

// Base of the handlers of frames from the receiving cards.
class CRcvCardToArmBaseFrame : public CBaseFrame {
  public:
    explicit CRcvCardToArmBaseFrame(std::string className) : CBaseFrame(std::move(className)) {}
    ~CRcvCardToArmBaseFrame() override = default;

    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override { m_frame = std::move(frame); }
    FrameList process() override { return localProcess(); }
    void response(const std::shared_ptr<SFrameWrapper>& frame) override { sendToOutput(frame); }
    virtual FrameList localProcess() { return {}; }
};
