#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <thread>

#include "CDetecteUsbThread.h"
#include "CPowerOn.h"
#include "CUdpConfigAdb.h"
#include "DaemonLog.h"
#include "NetworkMonitor.h"
#include "platform/DeviceRoot.h"
#include "platform/PowerKey.h"
#include "platform/SignalThread.h"

namespace {

constexpr const char* kProcessName = "qrdprocessor";
constexpr uint8_t kArmVersionHigh = 1;
constexpr uint8_t kArmVersionLow = 0;
constexpr uint16_t kSvnVersion = 889;

}  // namespace

int main() {
    // Before any thread exists: the power key and the stop signals are taken on threads of
    // their own, never in signal context.
    platform::SignalThread::block({platform::kPowerKeySignal, SIGINT, SIGTERM});
    prctl(PR_SET_NAME, kProcessName);

    auto logger = daemonlog::makeLogger(platform::devicePath(daemonlog::kLogFile));
    spdlog::set_default_logger(logger);
    spdlog::info("main start");
    spdlog::info("ARM_VERSION_H:{},ARM_VERSION_L:{}, SVN Version:{} ", kArmVersionHigh, kArmVersionLow,
                 kSvnVersion);
    spdlog::flush_every(std::chrono::seconds(daemonlog::kFlushSeconds));

    // SIGINT and SIGTERM take one road: the USB watcher ends, and with it the main thread's wait.
    CDetecteUsbThread usbWatcher;
    platform::SignalThread stopSignals;
    stopSignals.start({SIGINT, SIGTERM}, [&usbWatcher](int) { usbWatcher.stop(); });

    auto monitor = std::make_shared<NetworkMonitor>(NetworkMonitor::kInterface, NetworkMonitor::kPeer);
    std::thread monitorThread([monitor] { monitor->startMonitoring(); });

    CPowerOn::getInstance();

    bool usbStarted = !usbWatcher.Begin();
    auto udpServer = std::make_shared<CUdpConfigAdb>();
    std::thread udpThread([udpServer] { udpServer->udpServerRun(); });

    if (usbStarted) {
        pthread_join(usbWatcher.handle(), nullptr);
    }
    stopSignals.stop();
    udpServer->stop();
    monitor->stop();
    udpThread.join();
    monitorThread.join();
    spdlog::info("main end");
    logger->flush();
    return 0;
}
