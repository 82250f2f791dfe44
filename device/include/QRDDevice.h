/* The exported interface of libQRDDevice.so: plain C functions under their own names, records with
 * natural alignment. Valid C and C++; a program links the system OpenSSL itself when it needs it. */
#ifndef QRDDEVICE_PUBLIC_H
#define QRDDEVICE_PUBLIC_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(QRD_BUILDING_LIBRARY)
#define QRD_EXPORT __attribute__((visibility("default")))
#else
#define QRD_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define QRD_MAX_BOARD_SLOTS 64
#define QRD_MAX_SCREEN_GROUPS 20
#define QRD_MAX_DEVICE_SETS 255

/* Per-slot change words of one board class in a pushed update. */
typedef struct SVClassifiedBoardInfoUpdate {
    int32_t count;
    uint32_t slotNums[QRD_MAX_BOARD_SLOTS];
    uint32_t updateFlags[QRD_MAX_BOARD_SLOTS];
} SVClassifiedBoardInfoUpdate;

/* What one pushed update of a V processor changed; handed to the callback by value. */
typedef struct SDataActiveUpdateMessage {
    uint32_t deviceId;
    uint32_t dataSourceObject;
    uint16_t instructionId;
    uint32_t deviceChangeFlags;
    uint32_t deviceChangeFlagsEx;
    uint32_t progressChangeFlags;
    uint32_t importChangeFlags;
    uint32_t customProjectChangeFlags;
    uint32_t boardChangeFlags;
    SVClassifiedBoardInfoUpdate inputBoardUpdate;
    SVClassifiedBoardInfoUpdate outputBoardUpdate;
    SVClassifiedBoardInfoUpdate opBoardMappingUpdate;
    SVClassifiedBoardInfoUpdate previewBoardUpdate;
    SVClassifiedBoardInfoUpdate centralControlBoardUpdate;
    SVClassifiedBoardInfoUpdate audioBoardUpdate;
    uint8_t screenGroupCountChanged;
    uint32_t screenGroupChangeFlags[QRD_MAX_SCREEN_GROUPS];
    uint32_t sceneChangeFlags[QRD_MAX_SCREEN_GROUPS];
} SDataActiveUpdateMessage;

typedef void (*QRDDataActiveUpdateCallback)(SDataActiveUpdateMessage message);

typedef struct SSDKVersionInfo {
    int32_t major;
    int32_t minor;
    int32_t build;
} SSDKVersionInfo;

/* Selects the screen group that group-addressed frames address. */
typedef struct SCurScreenGroupInfo {
    uint8_t bValid;
    uint32_t index;
} SCurScreenGroupInfo;

typedef struct QRDGUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} QRDGUID;

/* Summary of one device set. */
typedef struct SDeviceSetInfo {
    QRDGUID id;
    uint32_t cnntType;
    uint32_t prcClass;
    uint32_t prcSubClass;
    uint32_t prcType;
    uint32_t ipAddr;
    uint8_t usbPath[1024];
    int32_t ipCount;
    uint8_t reserved[64];
} SDeviceSetInfo;

typedef struct SVSetPlugInBoot {
    uint16_t headerValue;
    bool on;
} SVSetPlugInBoot;

typedef struct SVCleanDisk {
    uint16_t headerValue;
} SVCleanDisk;

typedef struct SVSwitchDeviceWorkingMode {
    uint16_t headerValue;
    int32_t mode;
} SVSwitchDeviceWorkingMode;

typedef struct SVSetSNMPSwitch {
    uint16_t headerValue;
    uint8_t on;
} SVSetSNMPSwitch;

typedef struct SVLayoutFromPrcParam {
    uint8_t reserved[8];
    bool realMapping;
} SVLayoutFromPrcParam;

typedef struct SVVideoAbnormalCloseOut {
    uint16_t headerValue;
    bool closeOut;
} SVVideoAbnormalCloseOut;

/* Device level. */
QRD_EXPORT unsigned int QRDSetTargetDevice(int kinds);
QRD_EXPORT unsigned int QRDSearchAllDevice(void);
QRD_EXPORT unsigned int QRDSearchAllDeviceWithObject(unsigned int communicationObject);
QRD_EXPORT int QRDGetDeviceCounts(void);
QRD_EXPORT unsigned int QRDGetDeviceClass(unsigned int* prcClass);
QRD_EXPORT unsigned int QRDGetDeviceType(unsigned int* prcType);
QRD_EXPORT int QRDGetDeviceIsNetConnected(void);
QRD_EXPORT unsigned int QRDGetCurDeviceIp(unsigned int* address);
QRD_EXPORT int QRDGetAllDeviceIp(int* addresses);
QRD_EXPORT unsigned int QRDDisconnectAllDevice(void);
QRD_EXPORT unsigned int QRDSetAndroidDataPath(const char* path);
QRD_EXPORT unsigned int QRDChangeCurDeviceSet(unsigned int address);
QRD_EXPORT int QRDGetAllDeviceSetsInfo(void);
QRD_EXPORT unsigned int QRDDiscoveryProcessors(void);
QRD_EXPORT unsigned int QRDGetSDKVersion(SSDKVersionInfo* version);
QRD_EXPORT unsigned int QRDRegisterDataActiveUpdateCallback(QRDDataActiveUpdateCallback callback);
QRD_EXPORT unsigned int QRDUnregisterDataActiveUpdateCallback(void);
QRD_EXPORT unsigned int QRDSetIsUseLoopbackIP(bool on);
QRD_EXPORT bool QRDGetIsUseLoopbackIP(void);
QRD_EXPORT unsigned int QRDSetCurScreenGroupId(SCurScreenGroupInfo info);

/* V processors: pushed updates and device operations. */
QRD_EXPORT unsigned int QRDProcessorVEnableDataActiveUpdate(unsigned int deviceId, bool allChanges);
QRD_EXPORT unsigned int QRDProcessorVDisableDataActiveUpdate(unsigned int deviceId);
QRD_EXPORT unsigned int QRDProcessorVSaveSettings(unsigned int* deviceIds, int count);
QRD_EXPORT unsigned int QRDProcessorVSetBatchOperation(unsigned int deviceId);
QRD_EXPORT unsigned int QRDProcessorVSetPlugInBoot(unsigned int deviceId, SVSetPlugInBoot param);
QRD_EXPORT unsigned int QRDProcessorVCleanDisk(unsigned int deviceId, SVCleanDisk param);
QRD_EXPORT unsigned int QRDProcessorVSwitchDeviceWorkingMode(unsigned int deviceId,
                                                             SVSwitchDeviceWorkingMode param);
QRD_EXPORT unsigned int QRDProcessorVSetSNMPSwitch(unsigned int deviceId, SVSetSNMPSwitch* param);
QRD_EXPORT unsigned int QRDProcessorVSetLayoutFromProcessor(unsigned int* deviceIds, int count,
                                                            SVLayoutFromPrcParam param);
QRD_EXPORT unsigned int QRDProcessorVSetVideoAbnormalCloseOut(unsigned int* deviceIds, int count,
                                                              SVVideoAbnormalCloseOut param);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#define QRD_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define QRD_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif
QRD_STATIC_ASSERT(sizeof(bool) == 1, "bool is one byte");
QRD_STATIC_ASSERT(sizeof(SVClassifiedBoardInfoUpdate) == 516, "board update record");
QRD_STATIC_ASSERT(sizeof(SDataActiveUpdateMessage) == 3296, "update message");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, dataSourceObject) == 4, "dataSourceObject");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, instructionId) == 8, "instructionId");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, deviceChangeFlags) == 12, "flag words");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, boardChangeFlags) == 32, "last flag word");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, inputBoardUpdate) == 36, "input boards");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, outputBoardUpdate) == 552, "output boards");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, opBoardMappingUpdate) == 1068, "op-board mapping");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, previewBoardUpdate) == 1584, "preview boards");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, centralControlBoardUpdate) == 2100, "central control");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, audioBoardUpdate) == 2616, "audio boards");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, screenGroupCountChanged) == 3132, "group count mark");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, screenGroupChangeFlags) == 3136, "group words");
QRD_STATIC_ASSERT(offsetof(SDataActiveUpdateMessage, sceneChangeFlags) == 3216, "scene words");
QRD_STATIC_ASSERT(sizeof(SSDKVersionInfo) == 12, "version record");
QRD_STATIC_ASSERT(sizeof(SCurScreenGroupInfo) == 8, "screen-group selection");
QRD_STATIC_ASSERT(offsetof(SCurScreenGroupInfo, index) == 4, "screen-group index");
QRD_STATIC_ASSERT(sizeof(QRDGUID) == 16, "set identity");
QRD_STATIC_ASSERT(offsetof(SDeviceSetInfo, ipAddr) == 32, "set address");
QRD_STATIC_ASSERT(offsetof(SDeviceSetInfo, usbPath) == 36, "set USB path");
QRD_STATIC_ASSERT(offsetof(SDeviceSetInfo, ipCount) == 1060, "set address count");
QRD_STATIC_ASSERT(sizeof(SDeviceSetInfo) == 1128, "set summary");
QRD_STATIC_ASSERT(sizeof(SVSetPlugInBoot) == 4, "plug-in boot record");
QRD_STATIC_ASSERT(offsetof(SVSetPlugInBoot, on) == 2, "plug-in boot switch");
QRD_STATIC_ASSERT(sizeof(SVCleanDisk) == 2, "clean-disk record");
QRD_STATIC_ASSERT(sizeof(SVSwitchDeviceWorkingMode) == 8, "working-mode record");
QRD_STATIC_ASSERT(offsetof(SVSwitchDeviceWorkingMode, mode) == 4, "working mode");
QRD_STATIC_ASSERT(sizeof(SVSetSNMPSwitch) == 4, "SNMP record");
QRD_STATIC_ASSERT(sizeof(SVLayoutFromPrcParam) == 9, "layout-from-processor record");
QRD_STATIC_ASSERT(sizeof(SVVideoAbnormalCloseOut) == 4, "abnormal close-out record");
#undef QRD_STATIC_ASSERT

#endif
