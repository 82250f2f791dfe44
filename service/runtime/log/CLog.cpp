#include "runtime/log/CLog.h"

#include <mutex>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace {
std::mutex g_initMutex;
}

std::map<uint32_t, std::shared_ptr<spdlog::logger>>& CLog::customLoggers() {
    static std::map<uint32_t, std::shared_ptr<spdlog::logger>> loggers;
    return loggers;
}

std::string CLog::pattern(const std::string& deviceName) {
    return "[%Y-%m-%d %H:%M:%S.%e] " + deviceName + "[%l][th ID:%t] %v";
}

std::shared_ptr<spdlog::logger> CLog::createLogger(const std::string& loggerName, const std::string& filePath,
                                                   uint64_t maxFileSize, uint64_t maxFiles) {
    spdlog::sink_ptr sink;
    try {
        sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            filePath, static_cast<size_t>(maxFileSize), static_cast<size_t>(maxFiles), false);
    } catch (const spdlog::spdlog_ex& e) {
        // A log file that cannot be opened must not stop the service: fall back to the console.
        sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
        fprintf(stderr, "log file %s cannot be opened (%s); logging to the console\n", filePath.c_str(),
                e.what());
    }
    sink->set_level(spdlog::level::debug);
    sink->set_pattern(pattern(loggerName));
    auto logger = std::make_shared<spdlog::logger>(loggerName, sink);
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::off);
    return logger;
}

void CLog::init(const std::string& loggerName, const std::string& logDir) {
    std::lock_guard<std::mutex> lock(g_initMutex);
    auto& loggers = customLoggers();
    loggers[Sys] = createLogger(loggerName, logDir + "/syslog.txt", kMaxFileSize, kMaxFiles);
    loggers[App] = createLogger(loggerName, logDir + "/applog.txt", kMaxFileSize, kMaxFiles);
    loggers[Dev] = createLogger(loggerName, logDir + "/devlog.txt", kMaxFileSize, kMaxFiles);
    loggers[Sys]->flush_on(spdlog::level::err);
}

void CLog::getLogger(uint32_t family, std::vector<std::shared_ptr<spdlog::logger>>& out) {
    out.clear();
    auto& loggers = customLoggers();
    auto add = [&](uint32_t key) {
        auto it = loggers.find(key);
        if (it != loggers.end() && it->second) {
            out.push_back(it->second);
        }
    };
    switch (family) {
        case Dev:
            add(Dev);
            break;
        case App:
            add(App);
            add(Dev);
            break;
        case Sys:
            add(Dev);
            add(App);
            add(Sys);
            break;
        default:
            break;
    }
}

void CLog::sys_flush() {
    std::vector<std::shared_ptr<spdlog::logger>> loggers;
    getLogger(Sys, loggers);
    for (auto& l : loggers) {
        l->flush();
    }
}

void CLog::resetForTest() {
    std::lock_guard<std::mutex> lock(g_initMutex);
    customLoggers().clear();
}
