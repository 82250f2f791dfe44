#pragma once

#include <optional>
#include <vector>

#include "module/base/simulator/startup/CParamInitWorker.h"

class CDeviceSimulatorHelper;
class CSelfCheckManager;

// Joins the start-up sequence to the running device: the progress task and the parameter
// initialisation worker get the device data, boot manager and services they act on, and the main
// loop's part (step 1 around the load of the stored parameters, then the progress task) runs here.
namespace deviceStartup {

// Fills the environments of the progress task and the parameter initialisation worker from the
// device data (and the self-check manager, when there is one).
void install(CDeviceSimulatorHelper& helper, CSelfCheckManager* selfCheck);

// install, and the main loop runs loadParamsAndStartProgress and startUsbDiskDetection as it
// starts.
void installInService(CDeviceSimulatorHelper& helper, CSelfCheckManager* selfCheck);

// Step 1 running, every stored parameter object loaded, step 1 done, then the progress task
// queued on the worker pool.
void loadParamsAndStartProgress(CDeviceSimulatorHelper& helper);

// The USB-disk manager listens to the USB drive monitor, then the monitor is released.
void startUsbDiskDetection(CDeviceSimulatorHelper& helper);

// Derived data of every output group brought up to date before the power-on push: which layers
// are valid and on top, and the output-port areas with all their parameters.
void refreshOutputGroups();
// The layers of every output group, for the output watcher.
std::vector<CParamInitWorker::SGroupLayers> outputGroupLayers();
// Whether the input behind a layer has a signal; nothing when its board or port is not there.
std::optional<CParamInitWorker::SPortSignal> layerSignal(const CParamInitWorker::SLayerSource& layer);

// What a host needs once the start is complete: the camera list, then the slot cards and the
// preset scenes, each as one immediate batch.
void pushStartedData(CDeviceSimulatorHelper& helper);
// Then the preset-scene cycling of every output group and the front light switched off.
void afterStarted();

// The service is ending: the start-up tasks still running give up and the USB drive monitor
// stops.
void stop();

}  // namespace deviceStartup
