#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/common/TypedIndex.h"

// Root of the messages of the message centre. Its key chain names the class and each of its
// bases, root first, so a handler can subscribe to one kind or to a whole family.
class CMessageBase {
  public:
    CMessageBase() = default;
    virtual ~CMessageBase() = default;
    virtual std::vector<std::string> msgKey() const { return {"CMessageBase"}; }

    std::vector<std::string> keys;
};

class CMessageGroup : public CMessageBase {
  public:
    std::vector<std::string> msgKey() const override {
        auto k = CMessageBase::msgKey();
        k.push_back("CMessageGroup");
        return k;
    }
    SScreenGroupId groupId{};
};

namespace Msg {
class CGroupAutoFreqMultInfoMsg : public CMessageGroup {
  public:
    std::vector<std::string> msgKey() const override {
        auto k = CMessageGroup::msgKey();
        k.push_back("MSG_EXTBP_AutoFreqMultInfo_Change");
        return k;
    }
};
class CGroupFadeEnd : public CMessageGroup {
  public:
    std::vector<std::string> msgKey() const override {
        auto k = CMessageGroup::msgKey();
        k.push_back("MSG_Fade_Finish");
        return k;
    }
};
// An EDID frame was built for an input port.
class CSetEdidMsg : public CMessageBase {
  public:
    std::vector<std::string> msgKey() const override {
        auto k = CMessageBase::msgKey();
        k.push_back("CSetEdidMsg");
        return k;
    }
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t portIdx = 0;
};
}  // namespace Msg

// The older in-process bus: publish from any thread, delivery on the main thread, one message
// per run of the main loop's message event.
class CMessageCenter {
  public:
    using Handler = std::function<void(std::shared_ptr<CMessageBase>)>;

    static CMessageCenter& instance();

    void subscribe(const std::shared_ptr<CMessageBase>& prototype, Handler handler);
    void publish(const std::shared_ptr<CMessageBase>& message);
    // Delivers at most one message; asks for another run when more are queued.
    void processMessage();

    // Who asks the main loop to run the message event (the loop itself, or a test).
    void setPump(std::function<void()> pump);
    size_t queued();

  private:
    CMessageCenter() = default;

    std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<Handler>> m_handlers;
    std::deque<std::shared_ptr<CMessageBase>> m_queue;
    std::function<void()> m_pump;
};

// Makes the service's message-centre subscriptions when the main loop starts.
class CMessageSubscriber {
  public:
    bool init();
};

class CMessageHanlder {
  public:
    static void msgEXTBPAutoFreqMultInfoChange(std::shared_ptr<CMessageBase> message);
};
