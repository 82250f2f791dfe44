#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "module/base/CProcessBase.h"

class CDeviceBootManger;

// The start-up progress task: pushes the boot manager's progress record to the host once a second
// until the device parameters are ready, then the data a host needs after a start, and 100 %.
class CDeviceStarting : public CProcessBase {
  public:
    // What the task uses of the device-data helper and the host link; the device-data helper
    // fills it in when it is built.
    struct SEnvironment {
        std::function<CDeviceBootManger*()> bootManager;
        std::function<bool()> paramReady;
        // Work status 1 (start-up) on or off.
        std::function<void(bool active)> setStartupWorkStatus;
        // Push of the boot manager's record: queued on the active-upload thread, or built and
        // sent at once on this thread.
        std::function<void(CDeviceBootManger& boot, bool queued)> pushBootManager;
        // After the parameters are ready: camera list, slot cards and preset scenes to the host.
        std::function<void()> pushStartedData;
        // Then: preset-scene cycling of every output group and the front light switched off.
        std::function<void()> afterStarted;
        // Process lookup of the device's web server; -1 when not running.
        std::function<int(const std::string& name)> findProgramPid;
    };
    static SEnvironment& environment();

    static constexpr const char* kWebServerProcess = "ijetty";
    static constexpr int kWebServerLooks = 17;

    explicit CDeviceStarting(uint16_t value = 0, CEventCreator* creator = nullptr);
    void updateProcessInfo() override;

    // The service is ending: a task still waiting for the start ends within a cycle, so the
    // worker pool can stop.
    static void requestStop(bool stop = true);
    static bool stopRequested();
};
