#include "core/parser/CFtaParser.h"

#include <spdlog/spdlog.h>

#include "platform/Clock.h"
#include "runtime/app/CMiscUtils.h"

CFtaParser* CFtaParser::getInstance() {
    static CFtaParser instance;
    return &instance;
}

CFtaParser::~CFtaParser() {
    stopTimeOutTimer();
}

void CFtaParser::stopTimeOutTimer() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_armed = false;
        thread.swap(m_thread);
    }
    m_cv.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
}

void CFtaParser::setTimeOutHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

void CFtaParser::startTimeOutTimer(uint32_t intervalMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interval = std::chrono::milliseconds(intervalMs);
    m_deadline = platform::clock().now() + m_interval;
    m_armed = true;
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { timerLoop(); });
    }
    m_cv.notify_all();
}

void CFtaParser::timerLoop() {
    CMiscUtils::setThreadName("CFtaParser");
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        platform::clock().waitFor(m_cv, lock, kTick, [this] { return m_stop; });
        if (m_stop || !m_armed || platform::clock().now() < m_deadline) {
            continue;
        }
        m_deadline += m_interval;
        auto handler = m_handler;
        lock.unlock();
        try {
            if (handler) {
                handler();
            }
        } catch (const std::exception& e) {
            spdlog::error("CFtaParser time-out handler threw: {}", e.what());
        }
        lock.lock();
    }
}
