#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

// Collects the lines of spdlog's default logger while it lives (the previous default logger is put
// back at the end). Lines are the bare message texts.
class CapturedLog {
  public:
    CapturedLog() : m_sink(std::make_shared<Sink>()) {
        m_previous = spdlog::default_logger();
        auto logger = std::make_shared<spdlog::logger>("captured", m_sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~CapturedLog() { spdlog::set_default_logger(m_previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        return m_sink->lines;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines()) {
            if (l.find(text) != std::string::npos) {
                ++n;
            }
        }
        return n;
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    // Waits until `times` lines contain the text, or the time-out passes.
    bool waitFor(const std::string& text, int times = 1,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const {
        std::unique_lock<std::mutex> lock(m_sink->linesMutex);
        return m_sink->added.wait_for(lock, timeout, [&] {
            int n = 0;
            for (const auto& l : m_sink->lines) {
                n += l.find(text) != std::string::npos ? 1 : 0;
            }
            return n >= times;
        });
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        m_sink->lines.clear();
    }

  private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::mutex linesMutex;
        std::condition_variable added;
        std::vector<std::string> lines;

      protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            {
                std::lock_guard<std::mutex> lock(linesMutex);
                lines.emplace_back(msg.payload.data(), msg.payload.size());
            }
            added.notify_all();
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};
