#pragma once

// Records of the device-control library that the daemon exchanges with it, field for field in the
// library's order. Only what the daemon reads or fills is named; the library owns the layout.

#include <cstdint>

constexpr uint32_t QRD_OK = 0;
// The library's "device or object missing"; also what a function the library does not export
// answers through the daemon's seam.
constexpr uint32_t QRD_ERR_DEVICE_MISSING = 0xE0830240;

constexpr int kQrdMaxScreenGroups = 20;
constexpr int kQrdMaxAudioPresets = 128;
constexpr int kQrdMaxScenes = 4096;
constexpr int kQrdMaxLayers = 640;
constexpr int kQrdMaxDisks = 16;
constexpr int kQrdNameBytes = 256;
constexpr int kQrdSceneNameChars = 260;
constexpr int kQrdMaxBoardSlots = 64;

struct SDataActiveUpdateMessage {
    uint32_t progressInfoUpdateFlag;
    uint8_t screenGroupCountChanged;
};

struct SVBootProgressInfo {
    int32_t step;
    int32_t status;
    double progress;
};

struct SVOtherStatusProgressInfo {
    double progress;
};

struct SVBasicInfo {
    int32_t type;
    uint8_t majorVersion;
    uint8_t minorVersion;
    uint8_t autoUpdate;
    char name[kQrdNameBytes];
    char deviceId[64];
    float deviceTemperature;
};

struct SVDetectPrcParam {
    int32_t detectFlag;
    int32_t reserved[7];
};

struct SVProcessorNetInfo {
    uint32_t ipAddress;  // most significant byte = first octet
};

struct SVScreenGroupIDInfo {
    int32_t count;
    int32_t reserved;
    int32_t ids[kQrdMaxScreenGroups];
};

struct SVAudioPresetCountInfo {
    int32_t count;
    int32_t indexes[kQrdMaxAudioPresets];
};

struct SVSceneCountInfo {
    int32_t groupIndex;
    uint16_t sceneCount;
    uint16_t sceneIds[kQrdMaxScenes];
};

struct SVScreenStateInfo {
    uint8_t screenOff;
    uint8_t lock;
    int32_t testMode;
};

struct SVScreenGroupColorInfo {
    uint16_t brightness;  // hundredths of a percent
    uint8_t colorTemperatureSwitch;
    uint16_t colorTemperature;
};

struct SVScreenGroupNameInfo {
    int32_t groupId;
    char name[kQrdNameBytes];
};

struct SVScreenGroupEdidInfo {
    int32_t width;
    int32_t height;
};

struct SSceneNameInfo {
    uint16_t word;
    char name[kQrdSceneNameChars];
};

struct SVScreenGroupLayerCountInfo {
    int32_t count;
    int32_t layerIds[kQrdMaxLayers];  // bottom layer first
};

struct SVVideoMark {
    int32_t slotNum;
    int32_t boardType;
    int32_t boardIndex;
    int32_t sourceType;  // an EVideoSourceType in its low byte
    int32_t sourceIndex;
    int32_t sourceTypeIndex;
    int32_t cutId;
};

struct SVInputVideoSignalInfo {
    SVVideoMark mark;
    uint8_t signal;
    uint8_t displayMark;
    uint8_t signalError;
    uint16_t width;
    uint16_t height;
    uint16_t refreshRate;  // hundredths of a hertz
    int32_t colorDepth;
    int32_t colorSpace;
};

struct SVScreenGroupOutputCountInfo {
    int32_t count;
};

struct SGroupOutputCoordinateInfo {
    int32_t lead;
    int32_t outputIndex;
    int32_t outputId;
    int32_t slotNum;
    int32_t boardType;
    int32_t boardIndex;
    int32_t sourceType;
    int32_t sourceIndex;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct SVNetPortInfo {
    uint8_t connected;
};

struct SPortMark {
    int32_t slotNum;
    int32_t interfaceIndex;
};

struct SRcvCardInfo {
    int32_t index;
    int32_t cardType;
    int32_t majorVersion;
    int32_t minorVersion;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t totalTime;
    float rcvVoltage;
    float outVoltage1;
    float outVoltage2;
    float batteryVoltage;
    float boardTemperature;
    float temperature;
    float humidity;
    uint8_t fanStatus1;
    uint8_t fanStatus2;
    uint8_t powerStatus;  // bits 2 to 6: supplies 1 to 5 normal
    uint32_t totalPackets;
    uint32_t errorPackets;
    uint8_t noTemperatureSensor;
    uint8_t noHumiditySensor;
    uint32_t fan1Speed;
    uint32_t fan2Speed;
};

struct SVDeviceTemperature {
    uint8_t valid;
    float temperature;
};

struct SVDiskStatus {
    float used;
    float total;
};

struct SVMainBoardStatus {
    float cpuUsage;  // fraction 0 to 1
    float memoryUsed;
    float memoryTotal;
    int32_t diskCount;
    SVDiskStatus disks[kQrdMaxDisks];
};

struct SVMonitoringInfo {
    SVDeviceTemperature temperature;
    SVMainBoardStatus mainBoard;
};

// Setting records: a 16-bit transmission option first.
struct SVSetGroupBright {
    uint16_t option;
    uint8_t sw;
    int32_t groupId;
    uint16_t brightness;
};
struct SVSetScreenLockScreen {
    uint16_t option;
    uint8_t sw;
    int32_t groupId;
    uint8_t lock;
};
struct SVSetScreenOnOrOff {
    uint16_t option;
    uint8_t sw;
    int32_t groupId;
    uint8_t onOff;
    uint16_t value;
};
struct SVSetScreenTestMode {
    uint16_t option;
    uint8_t sw;
    int32_t groupId;
    int32_t testMode;
    int32_t field1;
    int32_t field2;
};
struct SVSetGroupColorTemperature {
    uint16_t option;
    uint8_t sw;
    int32_t groupId;
    uint16_t colorTemperature;
};
struct SVSetGroupColorTemperatureSwitch {
    uint16_t option;
    int32_t groupId;
    uint8_t sw;
};
struct SVSetScreenGroupNameParam {
    uint16_t option;
    int32_t groupId;
    char name[kQrdNameBytes];
};
struct SVSetScreenGroupFadeSwitch {
    uint16_t option;
    int32_t groupId;
    uint8_t sw;
};
struct SVSetScreenGroupFadeTime {
    uint16_t option;
    int32_t groupId;
    uint32_t time;
};
struct SVLoadingScene {
    uint16_t option;
    int32_t groupId;
    uint16_t sceneId;
};
struct SVMuteAllAudioBoard {
    uint16_t option;
    uint8_t mute;
    uint8_t secondSwitch;
};
struct SVLoadAudioPreset {
    uint16_t option;
    int32_t presetIndex;
};
struct SVClearBoardSerdesErrorRate {
    uint16_t option;
    uint8_t allBoards;
    int32_t boardCount;
    int32_t* boards;
};
struct SVProcessorName {
    uint16_t option;
    char name[kQrdNameBytes];
};
struct SVTransmissionOption {
    uint16_t option;
};

// Layer batches: one outer record, entries of fixed word counts.
constexpr int kLayerAddEntryWords = 28;
constexpr int kLayerCoordinateEntryWords = 10;
constexpr int kLayerSourceEntryWords = 13;
struct SVLayerAddEntry {
    int32_t words[kLayerAddEntryWords];
};
struct SVLayerDeleteEntry {
    int32_t layerId;
};
struct SVLayerCoordinateEntry {
    int32_t words[kLayerCoordinateEntryWords];
};
struct SVLayerSourceEntry {
    int32_t words[kLayerSourceEntryWords];
};
template <class Entry>
struct SVLayerBatch {
    uint16_t lead;
    int32_t groupId;
    int32_t count;
    Entry* entries;
};
using SVAddScreenGroupInputLayerParam = SVLayerBatch<SVLayerAddEntry>;
using SVDeleteScreenGroupInputLayerParam = SVLayerBatch<SVLayerDeleteEntry>;
using SVSetScreenGroupInputLayerCoordinateParam = SVLayerBatch<SVLayerCoordinateEntry>;
using SVSetScreenGroupInputLayerSourceParam = SVLayerBatch<SVLayerSourceEntry>;

struct SVMoveScreenGroupInputLayerParam {
    int32_t lead;
    int32_t groupId;
    int32_t moveMode;  // 1: directly above the target, 0: directly below
    int32_t modeWord;
    int32_t targetLayerId;
    int32_t layerId;
};

using QRDActiveUpdateCallback = void (*)(SDataActiveUpdateMessage);
