#pragma once

class CDeviceSimulatorHelper;
class CSelfCheckManager;

// Joins the start-up sequence to the running device: the progress task and the parameter
// initialisation worker get the device data, boot manager and services they act on, and the main
// loop's part (step 1 around the load of the stored parameters, then the progress task) runs here.
namespace deviceStartup {

// Fills the environments of the progress task and the parameter initialisation worker from the
// device data (and the self-check manager, when there is one).
void install(CDeviceSimulatorHelper& helper, CSelfCheckManager* selfCheck);

// install, and the main loop runs loadParamsAndStartProgress as it starts.
void installInService(CDeviceSimulatorHelper& helper, CSelfCheckManager* selfCheck);

// Step 1 running, every stored parameter object loaded, step 1 done, then the progress task
// queued on the worker pool.
void loadParamsAndStartProgress(CDeviceSimulatorHelper& helper);

// What a host needs once the start is complete: the camera list, then the slot cards and the
// preset scenes, each as one immediate batch.
void pushStartedData(CDeviceSimulatorHelper& helper);
// Then the preset-scene cycling of every output group and the front light switched off.
void afterStarted();

// The service is ending: the start-up tasks still running give up.
void stop();

}  // namespace deviceStartup
