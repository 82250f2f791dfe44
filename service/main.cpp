#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "core/loop/CLibevent.h"
#include "core/interface/CDataManager.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "runtime/timer/CTimer1s.h"
#include "module/base/simulator/startup/CDeviceStartup.h"
#include "runtime/app/BuildInfo.h"
#include "runtime/app/CApplication.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/app/CMiscUtils.h"
#include "runtime/common/CSingleton.h"
#include "runtime/log/CLog.h"
#include "utils/config/CConfigure.h"
#include "utils/config/CConsoleParam.h"

namespace {

constexpr int kMainThreadPriority = 99;
constexpr auto kLoggerFlushPeriod = std::chrono::seconds(5);

std::shared_ptr<spdlog::logger> buildDefaultLogger(const std::string& logDir) {
    auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
    std::vector<spdlog::sink_ptr> sinks{console};
    try {
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            logDir + "/rotating.log", static_cast<size_t>(CLog::kMaxFileSize),
            static_cast<size_t>(CLog::kMaxFiles)));
    } catch (const spdlog::spdlog_ex& e) {
        // Without its file the logger still has the console; start-up goes on.
        fprintf(stderr, "rotating.log cannot be opened: %s\n", e.what());
    }
    for (auto& s : sinks) {
        s->set_level(spdlog::level::info);
    }
    // The device name names the logger and stands in every line.
    std::string deviceName = CDifferenceTypeFactory::getInstance().getDeviceName();
    auto logger = std::make_shared<spdlog::logger>(deviceName, sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::off);
    spdlog::set_default_logger(logger);
    spdlog::set_pattern(CLog::pattern(deviceName), spdlog::pattern_time_type::local);
    return logger;
}

}  // namespace

int main(int argc, char** argv) {
    {
        CConfigure configure;
        std::string logDir = configure.getLogDir();
        buildDefaultLogger(logDir);
        spdlog::info("the logger level: {}", "spdlog::level::info");
        spdlog::info("default logger log message {}", logDir);
        spdlog::flush_every(kLoggerFlushPeriod);
    }
    CMiscUtils::setThreadPriority(kMainThreadPriority);
    theApp.init(argc, argv);

    auto consoleParam = std::make_unique<CConsoleParam>();
    consoleParam->process(argc, argv);

    CDifferenceTypeFactory::getInstance();
    CDeviceSimulator::getInstance();
    CCenterManager::getInstance();
    // Board validity belongs to the data-manager thread, which handles the status sweeps.
    CDeviceSimulator::setBoardThreadExecutor([](std::function<void()> task) {
        if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
            dm->post(std::move(task));
        }
    });
    // The start-up sequence: stored parameters loaded as the main loop starts, progress to the host.
    if (CDeviceSimulatorHelper* helper = CDeviceSimulator::getInstance().getDeviceSimulatorHelper()) {
        deviceStartup::installInService(*helper, CCenterManager::getInstance().getSelfCheckManager());
    }

    CLog::sys_info("\n\n");
    CLog::sys_info("rk-ver: build time {}, git {}", buildinfo::buildTime(), buildinfo::gitCommit());
    CLog::sys_flush();

    lockProgramFileWait();

    // The host event loop takes over the main thread until an interrupt ends it.
    CSingleton<CLibevent>::getInstance().run(CLibevent::tcpPortFromEnvironment(CLibevent::kDefaultTcpPort),
                                             static_cast<uint32_t>(consoleParam->getPort()));

    // SIGINT and SIGTERM both end the loop, and input with it. The one-second tick reaches
    // process-wide data that static destruction frees: it stops here, and the pause lets a tick in
    // progress end. Then the data manager stops between frames and the threads write what is
    // pending and are joined, all before any process-wide object is destroyed.
    auto& tick = CSingleton<CTimer1s>::getInstance();
    tick.stopTimer(tick.timerId());
    deviceStartup::stop();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    CCenterManager::getInstance().stopThreads();
    spdlog::info("TrellanService exited!!!\n");
    theApp.unInit();
    return 0;
}
