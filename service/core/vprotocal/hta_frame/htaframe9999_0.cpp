#include "core/factory/CObjectFactory.h"
#include "core/loop/CHostFrameCutter.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// The heartbeat sent as a full command: echoed as the 8-byte heartbeat, whether or not the
// header asked for an answer.
class CHostToArmFrame999900 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        auto answer = std::make_shared<SFrameWrapper>();
        uint8_t* a = answer->allocate(CHostFrameCutter::kHeartBeatSize);
        std::copy(std::begin(CHostFrameCutter::kHeartBeat), std::end(CHostFrameCutter::kHeartBeat), a);
        answer->interface = m_frame->interface;
        answer->channelType = m_frame->channelType;
        answer->tag = kStatusAnswerTag;
        return {answer};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame999900);
