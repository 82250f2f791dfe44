#include "module/base/detectAnswer/CCoreAnswerSource.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cstring>
#include <mutex>

#include "platform/Clock.h"

namespace {
std::mutex g_sourceMutex;
std::shared_ptr<ICoreAnswerSource> g_source;
}  // namespace

std::tm ICoreAnswerSource::getCurrentTime() {
    std::time_t t = std::chrono::system_clock::to_time_t(platform::clock().wallNow());
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

bool ICoreAnswerSource::getNetworkState(const std::string& ifname, SNetworkState& state) {
    // Reads only: link flag and addresses of the interface as the system reports them.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_name == nullptr || ifname != a->ifa_name) {
            continue;
        }
        found = true;
        state.bytes[0] = (a->ifa_flags & IFF_RUNNING) ? 1 : 0;
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET) {
            std::memcpy(&state.bytes[1], &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, 4);
            if (a->ifa_netmask != nullptr) {
                std::memcpy(&state.bytes[5], &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, 4);
            }
        }
    }
    freeifaddrs(list);
    return found;
}

std::shared_ptr<ICoreAnswerSource> coreAnswerSource() {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (!g_source) {
        g_source = std::make_shared<ICoreAnswerSource>();
    }
    return g_source;
}

void setCoreAnswerSource(std::shared_ptr<ICoreAnswerSource> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}
