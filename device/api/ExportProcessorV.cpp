// V-family setting functions: each forwards to the V operation object of the current set, or
// answers 0xE0830240 when the current set has none.
#include "include/QRDDevice.h"
#include "processor/ProcessorOP.h"
#include "transport/DeviceManager.h"

namespace {
constexpr unsigned int kNoObject = 0xE0830240;
}  // namespace

extern "C" {

unsigned int QRDProcessorVEnableDataActiveUpdate(unsigned int deviceId, bool allChanges) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->EnableDataActiveUpdate(deviceId, allChanges);
}

unsigned int QRDProcessorVDisableDataActiveUpdate(unsigned int deviceId) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->DisableDataActiveUpdate(deviceId);
}

unsigned int QRDProcessorVSaveSettings(unsigned int* deviceIds, int count) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->SaveSettings(deviceIds, count);
}

unsigned int QRDProcessorVSetBatchOperation(unsigned int deviceId) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->SetBatchOperation(deviceId);
}

unsigned int QRDProcessorVSetPlugInBoot(unsigned int deviceId, SVSetPlugInBoot param) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->SetPlugInBoot(deviceId, param);
}

unsigned int QRDProcessorVCleanDisk(unsigned int deviceId, SVCleanDisk param) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->CleanDisk(deviceId, param);
}

unsigned int QRDProcessorVSwitchDeviceWorkingMode(unsigned int deviceId, SVSwitchDeviceWorkingMode param) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->SwitchDeviceWorkingMode(deviceId, param);
}

unsigned int QRDProcessorVSetSNMPSwitch(unsigned int deviceId, SVSetSNMPSwitch* param) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->SetSNMPSwitch(deviceId, *param);
}

unsigned int QRDProcessorVSetLayoutFromProcessor(unsigned int* deviceIds, int count,
                                                 SVLayoutFromPrcParam param) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->SetLayoutFromProcessor(deviceIds, count, param);
}

unsigned int QRDProcessorVSetVideoAbnormalCloseOut(unsigned int* deviceIds, int count,
                                                   SVVideoAbnormalCloseOut param) {
    CProcessorVOP* op = CDeviceManager::getInstance()->GetProcessorVOP();
    return op == nullptr ? kNoObject : op->SetVideoAbnormalCloseOut(deviceIds, count, param);
}

}  // extern "C"
