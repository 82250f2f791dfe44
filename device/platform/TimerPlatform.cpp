#include "platform/TimerPlatform.h"

#include "platform/Clock.h"
#include "platform/DeviceRoot.h"

namespace {
constexpr const char* kAppPath = "/vendor/etc/";
}

uint64_t GetTickCount64Ex() {
    const auto since = platform::clock().now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void MicrosecondTimer::start() {
    reset();
    m_start = platform::clock().now();
    m_running = true;
}

void MicrosecondTimer::end() {
    m_end = platform::clock().now();
    m_running = false;
}

uint32_t MicrosecondTimer::difference() const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(m_end - m_start).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(us));
}

uint32_t MicrosecondTimer::getTime() {
    if (m_running) {
        end();
    }
    return difference();
}

uint32_t MicrosecondTimer::GetCurTime() {
    m_end = platform::clock().now();
    return difference();
}

void MicrosecondTimer::reset() {
    m_start = m_end;
}

bool CUserThreadPlatform::Begin() {
    m_stopRequest = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CUserThreadPlatform::End() {
    m_stopRequest = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cond.notify_all();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CUserThreadPlatform::SetPriority(int /*priority*/) {
    return true;
}

std::string GetAppPath() {
    return platform::devicePath(kAppPath);
}
