#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/LogCrossPlatform.h"

// Collects what the device-control library logs while it lives.
class LogLines {
  public:
    LogLines() {
        qrd::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~LogLines() { qrd::setLogSink(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> all() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool has(const std::string& part) {
        for (const auto& l : all()) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
