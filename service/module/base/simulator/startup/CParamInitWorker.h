#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "module/subBoard/base/SubBoardDefine.h"
#include "runtime/worker/CBaseEvent.h"
#include "runtime/worker/CWorker.h"

class CDeviceBootManger;
class COutputGroup;

// Brings the device, once its boards are in place, to running with its stored settings: network
// settings, the power-on push of every stored parameter to the FPGA, audio and central-control
// power-on, hot standby, logo/OSD/background restoration, and only then the parameters marked
// ready (from then on the save thread may write) and the monitoring services started.
class CParamInitWorker : public CWorker, public CEventCreator {
  public:
    // One layer of an output group as the output watcher sees it.
    struct SLayerSource {
        uint16_t slot = 0;
        uint8_t port = 0;
        ESubBoardID boardType = ESubBoardID_Any;
    };
    struct SGroupLayers {
        uint8_t groupIndex = 0;
        std::vector<SLayerSource> layers;
    };
    // A present input port behind a layer: its FPGA chip port and whether it has a signal.
    struct SPortSignal {
        uint16_t chipPort = 0;
        bool signal = false;
        bool operator==(const SPortSignal& o) const { return chipPort == o.chipPort && signal == o.signal; }
    };
    // Nothing when the board or port is not present.
    using SignalLookup = std::function<std::optional<SPortSignal>(const SLayerSource&)>;

    // What the worker uses of its neighbours; the device-data helper fills it in when it is built.
    struct SEnvironment {
        std::function<CDeviceBootManger*()> bootManager;
        std::function<bool()> waitConfigIPAddress;
        std::function<void()> updateStorageFigures;
        std::function<void()> refreshOutputGroups;
        std::function<void()> sendInvalidFrames;
        std::function<void()> sendPowerOnParams;
        std::function<void()> startThreadAfterLoadParam;
        std::function<void()> audioAndCentralControlPowerOn;
        std::function<void()> sendHotStandby;
        // Station logo, OSD and background-image events, in chain order.
        std::function<std::vector<std::shared_ptr<CBaseEvent>>()> initEvents;
        std::function<void()> paramInitEndPowerOn;
        std::function<void(bool ready)> setDeviceParamReady;
        std::function<bool()> hotStandbyEnabled;
        std::function<std::vector<SGroupLayers>()> outputGroupLayers;
        SignalLookup layerSignal;
        std::function<void()> releaseOutputPorts;
        // Monitoring module, self-check module and WebSocket server.
        std::function<void()> startServices;
    };
    static SEnvironment& environment();

    static constexpr std::chrono::seconds kPushPause{1};
    static constexpr std::chrono::seconds kBeforeEventsPause{2};
    static constexpr std::chrono::milliseconds kWatcherPassPause{100};
    static constexpr std::chrono::seconds kWatcherTimeout{30};
    static constexpr std::chrono::seconds kReleasePause{3};
    static constexpr std::chrono::seconds kReadyAgainPause{3};

    CParamInitWorker() : CWorker("CParamInitWorker") {}

    void process(std::shared_ptr<CBaseEvent> event) override;
    bool matched(std::shared_ptr<CBaseEvent> event) override {
        return event && event->getEventType() == APP_EVENT_PARAM_INIT;
    }
    void eventDone(std::shared_ptr<CBaseEvent> event) override {}

    void SendParamToFpgaPowerOn();

    // The restoration chain over the groups: the station logo, one OSD event per group with an
    // enabled OSD (picture before text), then the background images. The creator is not used.
    static std::vector<std::shared_ptr<CBaseEvent>> initEvents(
        const std::vector<std::shared_ptr<COutputGroup>>& groups, CEventCreator* creator);
    static std::vector<std::shared_ptr<CBaseEvent>> initStationLogoEvents();
    static std::vector<std::shared_ptr<CBaseEvent>> initOsdEvents(
        const std::vector<std::shared_ptr<COutputGroup>>& groups);
    static std::vector<std::shared_ptr<CBaseEvent>> initBkgEvent(
        const std::vector<std::shared_ptr<COutputGroup>>& groups);

    // Links the events so that each runs the next; returns the first (or none).
    static std::shared_ptr<CBaseEvent> chainEvents(const std::vector<std::shared_ptr<CBaseEvent>>& events);

    // Holds the output ports back until every layer's input port has a signal, at most 30 s from
    // the start; then releases them (after 3 s when all were ready). Runs on the caller's thread.
    static void runOutputWatcher(const std::vector<SGroupLayers>& groups, const SignalLookup& signal,
                                 const std::function<void()>& release);

    // Ends the threads the start-up left running (their pauses end at once) and joins them; none
    // starts after it. The service's stop calls it before process-wide objects go.
    static void stopBackgroundTasks();
    // Waits the pause on the injectable clock; false when the stop came first.
    static bool pauseUnlessStopping(std::chrono::nanoseconds pause);
};
