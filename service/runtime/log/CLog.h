#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

// Front of the service's own history logs: the sys, app and dev loggers ("syslog.txt",
// "applog.txt", "devlog.txt"). A message goes to the loggers of its family and, in the same
// call, to spdlog's default logger (console and "rotating.log").
class CLog {
  public:
    enum WriteToFlag : uint32_t { Sys = 1, App = 2, Dev = 4 };

    static constexpr uint64_t kMaxFileSize = 16ull * 1024 * 1024;
    static constexpr uint64_t kMaxFiles = 20;

    // Builds the three loggers in logDir. Called once, before any other CLog call.
    static void init(const std::string& loggerName, const std::string& logDir);

    // A rotating file logger (sink and logger at debug, never flushes on its own). When the file
    // cannot be opened the logger writes to the console instead, so start-up goes on.
    static std::shared_ptr<spdlog::logger> createLogger(const std::string& loggerName,
                                                        const std::string& filePath, uint64_t maxFileSize,
                                                        uint64_t maxFiles);

    // Loggers a message of the family reaches, in writing order.
    static void getLogger(uint32_t family, std::vector<std::shared_ptr<spdlog::logger>>& out);

    template <typename... Args>
    static void sys_info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        write(Sys, spdlog::level::info, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void sys_error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        write(Sys, spdlog::level::err, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void app_info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        write(App, spdlog::level::info, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void app_error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        write(App, spdlog::level::err, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void dev_info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        write(Dev, spdlog::level::info, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void dev_error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        write(Dev, spdlog::level::err, fmt, std::forward<Args>(args)...);
    }

    // Flushes the sys family's loggers (dev, app, sys); not the default logger.
    static void sys_flush();

    // The line pattern shared by the default logger and the named loggers.
    static std::string pattern(const std::string& deviceName);

    // Drops the named loggers (tests only; CLog::init may then run again).
    static void resetForTest();

  private:
    template <typename... Args>
    static void write(uint32_t family, spdlog::level::level_enum level, spdlog::format_string_t<Args...> fmt,
                      Args&&... args) {
        std::vector<std::shared_ptr<spdlog::logger>> loggers;
        getLogger(family, loggers);
        for (auto& l : loggers) {
            l->log(level, fmt, std::forward<Args>(args)...);
        }
        spdlog::log(level, fmt, std::forward<Args>(args)...);
    }

    static std::map<uint32_t, std::shared_ptr<spdlog::logger>>& customLoggers();
};

// Assertion-style report: logged at error level, execution goes on.
#define ASSERT_PRINTF(text) spdlog::error("ASSERT_PRINTF: {} {}:{}", (text), __FILE__, __LINE__)
