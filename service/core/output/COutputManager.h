#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/output/CBaseOutputThread.h"

// Owns one output thread per family of channels; numbers every outgoing frame and queues it on
// the thread of its channel type.
class COutputManager {
  public:
    COutputManager();
    virtual ~COutputManager();

    void setOutputBaseFrame(const std::shared_ptr<COutputBaseFrame>& frame);
    void updateOutputFrameTimeStamp(const std::shared_ptr<SFrameWrapper>& frame);
    void updateOutputFrameInterface(const std::shared_ptr<SFrameWrapper>& frame);
    void updateOutputFrameControlType(const std::shared_ptr<SFrameWrapper>& frame);
    CBaseOutputThread* getOutputThread(EFrameChannelType type);

    // Serial descriptors of the front panel, light board and external port, set by whoever
    // opens those ports.
    static void setSerialDescriptors(int64_t frontPanel, int64_t lightBoard, int64_t external);

  private:
    std::vector<CBaseOutputThread*> m_threads;
    std::map<EFrameChannelType, CBaseOutputThread*> m_table;
    std::string m_name = "COutputManager";
};
