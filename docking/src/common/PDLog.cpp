#include "PDLog.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/DeviceRoot.h"

namespace {
constexpr size_t kLogFileBytes = 16 * 1024 * 1024;
constexpr size_t kLogFiles = 60;
// Lines reach the file at the latest this long after they were written, and at once from warning
// up, so a crash or a kill loses little.
constexpr std::chrono::seconds kFlushInterval{2};
}  // namespace

std::string dockingLogPath() {
    return platform::devicePath("/data/local/tmp/QRDPlatformDocking.log");
}

void setupDockingLogger() {
    auto path = dockingLogPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
    console->set_level(spdlog::level::debug);
    std::vector<spdlog::sink_ptr> sinks{console};
    try {
        auto file =
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kLogFileBytes, kLogFiles, false);
        file->set_level(spdlog::level::trace);
        sinks.push_back(file);
    } catch (const spdlog::spdlog_ex& e) {
        console->log(spdlog::details::log_msg("QRDPlatformDocking", spdlog::level::err,
                                              std::string("log file not opened: ") + e.what()));
    }
    auto logger = std::make_shared<spdlog::logger>("QRDPlatformDocking", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(logger);
    spdlog::flush_every(kFlushInterval);
}
