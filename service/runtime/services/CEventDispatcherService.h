#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "runtime/common/CDataContainerWithId.h"
#include "runtime/services/BaseService.h"

struct event_base;
struct event;

namespace service {

// One registration with the event dispatcher.
struct SEventContext {
    enum Kind : int32_t { Read = 0, Write = 1, Timer = 2, Signal = 3 };

    event* handle = nullptr;
    int32_t kind = Read;
    bool persistent = false;
    bool registered = false;
    std::function<void()> callback;
    int32_t fd = -1;
    int64_t timeoutSeconds = 0;
    int64_t timeoutMicroseconds = 0;
};

// A second event loop on its own thread, on which other services watch their descriptors.
class CEventDispatcherService : public BaseService<1> {
  public:
    CEventDispatcherService();
    ~CEventDispatcherService() override;

    std::pair<bool, uint32_t> RegisterEvent(std::unique_ptr<SEventContext> context);
    std::pair<bool, uint32_t> RegisterReadEvent(int fd, bool persistent, std::function<void()> callback);
    bool UnregisterEvent(uint32_t id);

  protected:
    void PreStop() override;
    void PrePause() override;
    void OnStop() override;
    void Process() override;

  private:
    static void onEvent(int fd, short what, void* arg);
    void breakLoop();

    event_base* m_base = nullptr;
    // Activated to end the loop; an activation made while the loop is not running is handled
    // as soon as it runs, so a stop request is never lost between two runs.
    event* m_breakEvent = nullptr;
    std::mutex m_mutex;
    CDataContainerWithId<std::shared_ptr<SEventContext>> m_events{CDataContainerWithId<int>::kUnlimited};
};

// Keeps a descriptor and releases it when destroyed, unless it is still registered somewhere.
class FdResourceGuard {
  public:
    FdResourceGuard(int fd, std::function<void(int)> closer) : m_fd(fd), m_closer(std::move(closer)) {}
    ~FdResourceGuard();
    FdResourceGuard(const FdResourceGuard&) = delete;
    FdResourceGuard& operator=(const FdResourceGuard&) = delete;

    int Fd() const { return m_fd; }
    void AddUse() { ++m_useCount; }
    void ReleaseUse() { --m_useCount; }
    int UseCount() const { return m_useCount; }

  private:
    int32_t m_fd;
    std::atomic<int32_t> m_useCount{0};
    std::function<void(int)> m_closer;
};

struct KVParseOptions {
    char keyValueSeparator = '=';
    char pairSeparator = ' ';
    bool stripQuotes = false;
    char quote = '"';
    bool skipWithoutSeparator = true;
};

// Splits "k=v<sep>k2=v2" texts (kernel uevents, log lines); a later key replaces an earlier one.
std::map<std::string, std::string> ParseKeyValuePairs(const std::string& text, const KVParseOptions& options);

}  // namespace service
