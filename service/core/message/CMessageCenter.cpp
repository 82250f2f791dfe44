#include "core/message/CMessageCenter.h"

#include <mutex>

#include <spdlog/spdlog.h>

#include "core/loop/CLibevent.h"
#include "module/og/CDetect0056.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "runtime/common/CSingleton.h"

CMessageCenter& CMessageCenter::instance() {
    static CMessageCenter* center = new CMessageCenter();  // never destroyed: publishers may outlive statics
    return *center;
}

void CMessageCenter::setPump(std::function<void()> pump) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pump = std::move(pump);
}

void CMessageCenter::subscribe(const std::shared_ptr<CMessageBase>& prototype, Handler handler) {
    if (!prototype) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto keys = prototype->msgKey();
    if (!keys.empty()) {
        m_handlers[keys.back()].push_back(std::move(handler));
    }
}

void CMessageCenter::publish(const std::shared_ptr<CMessageBase>& message) {
    if (!message) {
        return;
    }
    std::function<void()> pump;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(message);
        pump = m_pump;
    }
    if (pump) {
        pump();
    } else {
        CSingleton<CLibevent>::getInstance().pumpMessage();
    }
}

size_t CMessageCenter::queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void CMessageCenter::processMessage() {
    std::shared_ptr<CMessageBase> message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty()) {
            return;
        }
        message = m_queue.front();
        m_queue.pop_front();
    }
    for (const auto& key : message->keys) {
        std::vector<Handler> handlers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_handlers.find(key);
            if (it != m_handlers.end()) {
                handlers = it->second;
            }
        }
        for (auto& h : handlers) {
            try {
                h(message);
            } catch (const std::exception& e) {
                spdlog::error("message handler for {} threw: {}", key, e.what());
            }
        }
    }
    std::function<void()> pump;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty()) {
            return;
        }
        pump = m_pump;
    }
    if (pump) {
        pump();
    } else {
        CSingleton<CLibevent>::getInstance().pumpMessage();
    }
}

bool CMessageSubscriber::init() {
    // The centre is process-wide and the loop may start more than once: a second subscription
    // would push every change twice.
    static std::once_flag once;
    std::call_once(once, [] {
        CMessageCenter::instance().subscribe(std::make_shared<Msg::CGroupAutoFreqMultInfoMsg>(),
                                             &CMessageHanlder::msgEXTBPAutoFreqMultInfoChange);
    });
    return true;
}

void CMessageHanlder::msgEXTBPAutoFreqMultInfoChange(std::shared_ptr<CMessageBase> message) {
    auto* msg = dynamic_cast<Msg::CGroupAutoFreqMultInfoMsg*>(message.get());
    if (msg == nullptr) {
        return;
    }
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    if (groups == nullptr || !groups->getOutputGroup(msg->groupId)) {
        return;
    }
    auto push = std::make_shared<CUpload0056>();
    push->setOutputGroups({msg->groupId});
    IDataToHost::pushSharedPtrToHost({push}, UM_Queued);
}
