#include "module/progressInfo/StartupStepReport.h"

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/progressInfo/CDeviceBootManger.h"

void reportStartupStep(EDeviceStartupStep step, uint16_t status) {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    CDeviceBootManger* boot = helper != nullptr ? helper->getDeviceBootManger() : nullptr;
    if (boot != nullptr) {
        boot->setDeviceStartupStepInfo(step, status);
    }
}
