#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>

#include "CenterManager.h"
#include "common/PDLog.h"

int main() {
    setupDockingLogger();
    spdlog::info("default logger log message");
    spdlog::info("QRDPlatformDocking start...");
    auto* center = new CenterManager();
    center->start();
    // All work runs on the server, bus, library and plug-in threads; the process ends by a signal.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
    }
}
