// Device-level functions of the exported interface: each reaches the one manager and the object of
// the current set that serves it.
#include <memory>

#include "include/QRDDevice.h"
#include "processor/ProcessorInfo.h"
#include "processor/ProcessorOP.h"
#include "transport/DeviceManager.h"

namespace {
constexpr unsigned int kNoObject = 0xE0830240;
constexpr unsigned int kBadArgument = 0xE0830000;
constexpr int kDetectTypeAll = 1;
}  // namespace

extern "C" {

unsigned int QRDSetTargetDevice(int kinds) {
    CDeviceManager::getInstance()->SetTargetDevice(kinds);
    return 0;
}

unsigned int QRDSearchAllDevice(void) {
    CDeviceManager* manager = CDeviceManager::getInstance();
    manager->DiscoveryProcessors(nullptr);
    CProcessorOP* op = manager->GetProcessorOP();
    if (op == nullptr) {
        return kNoObject;
    }
    return op->DetectAllProcessorNormal(nullptr, kDetectTypeAll);
}

unsigned int QRDSearchAllDeviceWithObject(unsigned int communicationObject) {
    CDeviceManager* manager = CDeviceManager::getInstance();
    manager->DiscoveryProcessors(nullptr);
    CProcessorOP* op = manager->GetProcessorOP();
    if (op == nullptr) {
        return kNoObject;
    }
    return op->DetectAllProcessorNormalWithObject(nullptr, communicationObject);
}

int QRDGetDeviceCounts(void) {
    CProcessorInfo* info = CDeviceManager::getInstance()->GetProcessorInfo();
    return info != nullptr ? info->GetProcessorCount() : 0;
}

unsigned int QRDGetDeviceClass(unsigned int* prcClass) {
    CDeviceSet* set = CDeviceManager::getInstance()->GetCurDeviceSet();
    if (set == nullptr) {
        return kNoObject;
    }
    if (prcClass == nullptr) {
        return kBadArgument;
    }
    *prcClass = set->GetPrcClass();
    return 0;
}

unsigned int QRDGetDeviceType(unsigned int* prcType) {
    CDeviceSet* set = CDeviceManager::getInstance()->GetCurDeviceSet();
    if (set == nullptr) {
        return kNoObject;
    }
    if (prcType == nullptr) {
        return kBadArgument;
    }
    *prcType = set->GetPrcType();
    return 0;
}

int QRDGetDeviceIsNetConnected(void) {
    CDeviceSet* set = CDeviceManager::getInstance()->GetCurDeviceSet();
    if (set == nullptr) {
        return 0;
    }
    const uint32_t type = set->GetPrcSetCnntType();
    return (type == CNNT_TCP || type == CNNT_UDP) ? 1 : 0;
}

unsigned int QRDGetCurDeviceIp(unsigned int* address) {
    return CDeviceManager::getInstance()->GetCurDeviceIP(*address);
}

int QRDGetAllDeviceIp(int* addresses) {
    auto records = std::make_unique<SDeviceSetInfo[]>(QRD_MAX_DEVICE_SETS);
    int n = CDeviceManager::getInstance()->GetAllDeviceSetsInfo(records.get(), QRD_MAX_DEVICE_SETS);
    // The caller's array has room for 255 entries; more sets are not reported.
    if (n > QRD_MAX_DEVICE_SETS) {
        n = QRD_MAX_DEVICE_SETS;
    }
    for (int i = 0; addresses != nullptr && i < n; ++i) {
        addresses[i] = static_cast<int>(records[static_cast<size_t>(i)].ipAddr);
    }
    return n;
}

unsigned int QRDDisconnectAllDevice(void) {
    return CDeviceManager::getInstance()->DisconnectWithProcessors();
}

unsigned int QRDSetAndroidDataPath(const char* path) {
    return CDeviceManager::getInstance()->SetAndroidDataPath(path);
}

unsigned int QRDChangeCurDeviceSet(unsigned int address) {
    return CDeviceManager::getInstance()->ChangeCurDeviceSet(address);
}

int QRDGetAllDeviceSetsInfo(void) {
    return CDeviceManager::getInstance()->GetAllDeviceSetsInfo(nullptr, 0);
}

unsigned int QRDDiscoveryProcessors(void) {
    CDeviceManager* manager = CDeviceManager::getInstance();
    CDeviceSet* set = manager->GetCurDeviceSet();
    if (set == nullptr || set->IsChainIOValid()) {
        return kNoObject;
    }
    return manager->DiscoveryProcessors(nullptr);
}

unsigned int QRDGetSDKVersion(SSDKVersionInfo* version) {
    return CDeviceManager::getInstance()->GetSDKVersion(*version);
}

unsigned int QRDRegisterDataActiveUpdateCallback(QRDDataActiveUpdateCallback callback) {
    return CDeviceManager::getInstance()->RegisterDataActiveUpdateCallback(callback);
}

unsigned int QRDUnregisterDataActiveUpdateCallback(void) {
    return CDeviceManager::getInstance()->UnregisterDataActiveUpdateCallback();
}

unsigned int QRDSetIsUseLoopbackIP(bool on) {
    return CDeviceManager::getInstance()->SetUseLoopbackIP(on);
}

bool QRDGetIsUseLoopbackIP(void) {
    return CDeviceManager::getInstance()->GetUseLoopbackIP();
}

unsigned int QRDSetCurScreenGroupId(SCurScreenGroupInfo info) {
    return CDeviceManager::getInstance()->SetCurScreenGroupId(info);
}

}  // extern "C"
