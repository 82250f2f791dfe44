#include "runtime/app/CMiscUtils.h"

#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "runtime/log/CLog.h"

namespace {
constexpr size_t kThreadNameMax = 15;  // the platform keeps 15 characters and a terminator
}

void CMiscUtils::setThreadPriority(int priority) {
    sched_param param{};
    int policy = 0;
    pthread_getschedparam(pthread_self(), &policy, &param);
    param.sched_priority = priority;
    int rc = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (rc != 0) {
        spdlog::error("CMiscUtils/setThreadPriority Failed to setschedparam {}", std::strerror(rc));
    }
}

void CMiscUtils::setThreadName(const std::string& name) {
    std::string shortName = name.substr(0, kThreadNameMax);
    int rc = pthread_setname_np(pthread_self(), shortName.c_str());
    if (rc != 0) {
        spdlog::error("setThreadName failed: {}", std::strerror(rc));
    }
}
