#include "DaemonLog.h"

#include <cstdio>
#include <mutex>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace daemonlog {

std::shared_ptr<spdlog::logger> makeLogger(const std::string& filePath) {
    std::vector<spdlog::sink_ptr> sinks;
    auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
    console->set_level(spdlog::level::info);
    sinks.push_back(console);
    try {
        auto file =
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(filePath, kMaxFileBytes, kRotatedFiles);
        file->set_level(spdlog::level::info);
        sinks.push_back(file);
    } catch (const spdlog::spdlog_ex& e) {
        std::fprintf(stderr, "log file %s cannot be opened: %s\n", filePath.c_str(), e.what());
    }
    auto logger = std::make_shared<spdlog::logger>(kLoggerName, sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    return logger;
}

void debugLine(const char* operation, int line, const std::string& message) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(stderr, "DEBUG( %s :%d):\t%s", operation, line, message.c_str());
    std::fflush(stderr);
}

}  // namespace daemonlog
