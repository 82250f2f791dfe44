#include "runtime/services/CEventDispatcherService.h"

#include <event2/event.h>
#include <event2/thread.h>

namespace service {
namespace {

void enableThreadLocking() {
    static std::once_flag once;
    std::call_once(once, [] { evthread_use_pthreads(); });
}

}  // namespace

CEventDispatcherService::CEventDispatcherService() : BaseService<1>("EventDispatcherService") {
    enableThreadLocking();
    m_base = event_base_new();
    if (m_base == nullptr) {
        spdlog::error("{}: EventBase unavailable", Name());
        return;
    }
    m_breakEvent = event_new(
        m_base, -1, 0,
        [](evutil_socket_t, short, void* arg) { event_base_loopbreak(static_cast<event_base*>(arg)); },
        m_base);
}

CEventDispatcherService::~CEventDispatcherService() {
    Stop();
    // Registrations made while the service never ran are freed before their base.
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [id, ctx] : m_events.getOrderedRawData()) {
            ids.push_back(id);
        }
    }
    for (uint32_t id : ids) {
        UnregisterEvent(id);
    }
    if (m_breakEvent != nullptr) {
        event_free(m_breakEvent);
    }
    if (m_base != nullptr) {
        event_base_free(m_base);
    }
}

void CEventDispatcherService::breakLoop() {
    if (m_base != nullptr && m_breakEvent != nullptr) {
        event_active(m_breakEvent, 0, 0);
    }
}

void CEventDispatcherService::PreStop() {
    breakLoop();
}

void CEventDispatcherService::PrePause() {
    breakLoop();
}

void CEventDispatcherService::OnStop() {
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [id, ctx] : m_events.getOrderedRawData()) {
            ids.push_back(id);
        }
    }
    for (uint32_t id : ids) {
        UnregisterEvent(id);
    }
}

void CEventDispatcherService::Process() {
    if (m_base == nullptr) {
        // Nothing to run: wait idle until stopped or paused.
        std::unique_lock<std::mutex> lock(ProcessMutex());
        ProcessCv().wait(lock, [this] { return !m_running || m_paused; });
        return;
    }
    event_base_loop(m_base, EVLOOP_NO_EXIT_ON_EMPTY);
}

void CEventDispatcherService::onEvent(int, short, void* arg) {
    auto* ctx = static_cast<SEventContext*>(arg);
    try {
        if (ctx->callback) {
            ctx->callback();
        }
    } catch (const std::exception& e) {
        spdlog::error("EventDispatcherService: callback threw: {}", e.what());
    }
    if (!ctx->persistent) {
        ctx->registered = false;
    }
}

std::pair<bool, uint32_t> CEventDispatcherService::RegisterEvent(std::unique_ptr<SEventContext> context) {
    if (!context || m_base == nullptr) {
        return {false, 0};
    }
    short flags = 0;
    evutil_socket_t fd = -1;
    switch (context->kind) {
        case SEventContext::Read:
            flags = EV_READ;
            fd = context->fd;
            break;
        case SEventContext::Write:
            flags = EV_WRITE;
            fd = context->fd;
            break;
        case SEventContext::Timer:
            break;
        case SEventContext::Signal:
            flags = EV_SIGNAL;
            break;
        default:
            break;
    }
    if (context->persistent) {
        flags |= EV_PERSIST;
    }
    std::shared_ptr<SEventContext> ctx(std::move(context));
    event* ev = event_new(m_base, fd, flags, &CEventDispatcherService::onEvent, ctx.get());
    if (ev == nullptr) {
        spdlog::error("{}: Event creation failed", Name());
        return {false, 0};
    }
    timeval tv{static_cast<time_t>(ctx->timeoutSeconds), static_cast<suseconds_t>(ctx->timeoutMicroseconds)};
    // Stored before arming: the callback may run on the loop thread at once.
    ctx->handle = ev;
    ctx->registered = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (event_add(ev, ctx->kind == SEventContext::Timer ? &tv : nullptr) != 0) {
        spdlog::error("{}: Event listener failed", Name());
        event_free(ev);
        return {false, 0};
    }
    uint32_t id = m_events.addData(ctx);
    if (id == CDataContainerWithId<int>::kInvalidId) {
        spdlog::error("{}: Event addition failed", Name());
        event_free(ev);
        return {false, 0};
    }
    return {true, id};
}

std::pair<bool, uint32_t> CEventDispatcherService::RegisterReadEvent(int fd, bool persistent,
                                                                     std::function<void()> callback) {
    auto ctx = std::make_unique<SEventContext>();
    ctx->kind = SEventContext::Read;
    ctx->fd = fd;
    ctx->persistent = persistent;
    ctx->callback = std::move(callback);
    return RegisterEvent(std::move(ctx));
}

bool CEventDispatcherService::UnregisterEvent(uint32_t id) {
    std::shared_ptr<SEventContext> ctx;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_events.getRawDataById({id});
        if (found.empty()) {
            return false;
        }
        ctx = *found.front().second;
        // Freeing waits for a callback of this event that runs on the loop thread right now.
        if (ctx->handle != nullptr) {
            event_free(ctx->handle);
            ctx->handle = nullptr;
        }
        ctx->registered = false;
        m_events.removeDataById(id);
    }
    return true;
}

FdResourceGuard::~FdResourceGuard() {
    if (m_useCount != 0) {
        spdlog::error("FileDescription {} in use", m_fd);
        return;
    }
    if (m_closer) {
        m_closer(m_fd);
    }
}

std::map<std::string, std::string> ParseKeyValuePairs(const std::string& text,
                                                      const KVParseOptions& options) {
    std::map<std::string, std::string> out;
    if (text.empty()) {
        return out;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(options.pairSeparator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string piece = text.substr(start, end - start);
        size_t sep = piece.find(options.keyValueSeparator);
        if (sep != std::string::npos) {
            std::string value = piece.substr(sep + 1);
            if (options.stripQuotes && value.size() >= 2 && value.front() == options.quote &&
                value.back() == options.quote) {
                value = value.substr(1, value.size() - 2);
            }
            out[piece.substr(0, sep)] = value;
        } else if (!options.skipWithoutSeparator) {
            out[piece] = "";
        }
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace service
