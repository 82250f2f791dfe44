#include "FunctionByQRDSdk.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "HandlerUtil.h"
#include "common/GetDeviceInfo.h"
#include "platform/Clock.h"
#include "plugin/PDPluginManager.h"

using namespace QRDPDMsgProtobuf;
using namespace pdhandler;

std::atomic<FunctionByQRDSdk*> FunctionByQRDSdk::s_instance{nullptr};

namespace {
// Progress-record bits of an update message.
constexpr uint32_t kBootProgressBit = 0x1;
constexpr uint32_t kFactoryResetBit = 0x20;        // device working status 6
constexpr uint32_t kImportBackupBit = 0x00010000;  // device working status 15
constexpr int32_t kStatusKindFactoryReset = 2;
constexpr int32_t kStatusKindImportBackup = 6;
constexpr int32_t kDetectFlagFullProcessor = 4;
constexpr double kProgressComplete = 1.0;
}  // namespace

FunctionByQRDSdk::FunctionByQRDSdk(IQrdApi& api) : m_api(api) {
    s_instance = this;
    registerHandlers(GetDeviceInfo::GetDeviceId::getNowDeviceIDByJson());
}

FunctionByQRDSdk::~FunctionByQRDSdk() {
    FunctionByQRDSdk* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void FunctionByQRDSdk::registerHandlers(int32_t deviceId) {
    auto bind = [this](void (FunctionByQRDSdk::*method)(std::string&)) {
        return [this, method](std::string& data) { (this->*method)(data); };
    };
    registerMsgDealFunc(QRDPD_MSG_BRIGHTNESS, bind(&FunctionByQRDSdk::brightnessAdjust));
    registerMsgDealFunc(QRDPD_MSG_FREEZE, bind(&FunctionByQRDSdk::freezeScreen));
    registerMsgDealFunc(QRDPD_MSG_LOAD_PRESET, bind(&FunctionByQRDSdk::loadPreset));
    registerMsgDealFunc(QRDPD_MSG_DISABLE_SCREEN, bind(&FunctionByQRDSdk::powerScreen));
    registerMsgDealFunc(QRDPD_MSG_PATTERN, bind(&FunctionByQRDSdk::testPattern));
    registerMsgDealFunc(QRDPD_MSG_COLOR_TEMPERATURE, bind(&FunctionByQRDSdk::colorTemperatureAdjust));
    registerMsgDealFunc(QRDPD_MSG_MODIFY_SCREENNAME, bind(&FunctionByQRDSdk::screenNameAdjust));
    registerMsgDealFunc(QRDPD_MSG_RESET_RECEIVEERRORRATE,
                        bind(&FunctionByQRDSdk::resetReceiveErrorRateAdjust));
    registerMsgDealFunc(QRDPD_MSG_GET_PROCESS_BASIC_INFO, bind(&FunctionByQRDSdk::processInfo));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_BASIC_INFO, bind(&FunctionByQRDSdk::getOutputGroupInfo));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_BRIGHTNESS, bind(&FunctionByQRDSdk::getBrightness));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_COLOR_TEMPERATURE, bind(&FunctionByQRDSdk::getColorTemperature));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_PRESET, bind(&FunctionByQRDSdk::getPreset));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_SCREEN_LOCK, bind(&FunctionByQRDSdk::getScreenLock));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_RECEIVER_MAPPING, bind(&FunctionByQRDSdk::getReceiverMapping));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_OUTPUT_INFO, bind(&FunctionByQRDSdk::getOutputCoordinateinfo));
    registerMsgDealFunc(QRDPD_MSG_SET_DEVICE_NAME, bind(&FunctionByQRDSdk::setDeviceName));
    registerMsgDealFunc(QRDPD_MSG_GET_ALL_OG_BASIC_INGO, bind(&FunctionByQRDSdk::getOutputGroupInfoList));
    registerMsgDealFunc(QRDPD_MSG_SET_OG_FADE_EFFECT, bind(&FunctionByQRDSdk::setScreenFadeEffect));
    registerMsgDealFunc(QRDPD_MSG_LAYER_ADD, bind(&FunctionByQRDSdk::layerAdd));
    registerMsgDealFunc(QRDPD_MSG_LAYER_DELETE, bind(&FunctionByQRDSdk::layerDelete));
    registerMsgDealFunc(QRDPD_MSG_LAYER_SET_POSITION, bind(&FunctionByQRDSdk::layerSetPosition));
    registerMsgDealFunc(QRDPD_MSG_LAYER_SET_ZORDER, bind(&FunctionByQRDSdk::layerSetZOrder));
    registerMsgDealFunc(QRDPD_MSG_LAYER_SET_SOURCE, bind(&FunctionByQRDSdk::layerSetSource));
    registerMsgDealFunc(QRDPD_MSG_GET_OG_LAYER_LIST, bind(&FunctionByQRDSdk::getScreenGroupLayerList));
    registerMsgDealFunc(QRDPD_MSG_GET_INPUT_SOURCES, bind(&FunctionByQRDSdk::getInputSources));
    registerMsgDealFunc(QRDPD_MSG_SET_AUDIO_MUTE, bind(&FunctionByQRDSdk::setAudioMute));
    registerMsgDealFunc(QRDPD_MSG_LOAD_AUDIO_PRESET, bind(&FunctionByQRDSdk::loadAudioPreset));
    if (GetDeviceInfo::GetDeviceId::isServiceQueryModel(deviceId)) {
        registerMsgDealFunc(QRDPD_MSG_REBOOT, bind(&FunctionByQRDSdk::rebootDevice));
        registerMsgDealFunc(QRDPD_MSG_SHUTDOWN, bind(&FunctionByQRDSdk::shutdownDevice));
    } else {
        registerMsgDealFunc(QRDPD_MSG_GET_OG_RECEIVER_INFO, bind(&FunctionByQRDSdk::getReceiverInfo));
        registerMsgDealFunc(QRDPD_MSG_GET_MONITOR_DEVICE, bind(&FunctionByQRDSdk::getMonitorDevice));
    }
}

void FunctionByQRDSdk::searchDevice() {
    if (m_sdkConnected) {
        return;
    }
    m_api.QRDSetIsUseLoopbackIP(1);
    m_api.QRDSearchAllDevice();
    int32_t count = m_api.QRDGetDeviceCounts();
    if (count == 0) {
        spdlog::error("QRDGetDeviceCounts {}...", count);
        return;
    }
    m_api.QRDRegisterDataActiveUpdateCallback(&FunctionByQRDSdk::StaticActiveUpdateCallback);
    m_api.QRDProcessorVEnableDataActiveUpdate(kDevice, 1);
    m_sdkConnected = true;
}

void FunctionByQRDSdk::markBootCompleted() {
    {
        std::lock_guard<std::mutex> lock(m_bootMutex);
        m_bootCompleted = true;
    }
    m_bootCondition.notify_one();
}

bool FunctionByQRDSdk::init() {
    if (m_sdkConnected) {
        spdlog::info("SDK already initialized");
        return true;
    }
    spdlog::info("Starting SDK initialization...");
    searchDevice();
    if (!m_sdkConnected) {
        spdlog::error("SDK searchDevice failed");
        return false;
    }
    m_api.QRDProcessorVDetectBootProgressInfo(kDevice);
    bool alreadyBooted = false;
    if (const auto* boot = m_api.QRDProcessorVGetBootProgressInfo(kDevice)) {
        if (boot->status == 0 && boot->progress >= kProgressComplete) {
            spdlog::info("SDK boot already completed");
            markBootCompleted();
            alreadyBooted = true;
        } else {
            spdlog::warn("SDK boot progress: step={}, status={}, progress={:.2f}%", boot->step, boot->status,
                         boot->progress * 100);
        }
    } else {
        spdlog::warn("pBootProgressInfo is null during init");
    }
    if (!alreadyBooted) {
        spdlog::info("Waiting for SDK boot completion...");
        bool booted;
        {
            std::unique_lock<std::mutex> lock(m_bootMutex);
            booted = platform::clock().waitFor(m_bootCondition, lock,
                                               std::chrono::milliseconds(DEFAULT_BOOT_WAIT_TIME_MS),
                                               [this] { return m_bootCompleted.load(); });
        }
        if (!booted) {
            spdlog::warn("SDK initialization timeout after {} ms, continuing anyway",
                         DEFAULT_BOOT_WAIT_TIME_MS);
            return false;
        }
    }
    SVDetectPrcParam detect{};
    detect.detectFlag = kDetectFlagFullProcessor;
    if (m_api.QRDProcessorVDetectOne(kDevice, detect) != QRD_OK) {
        spdlog::error("QRDProcessorVDetectOne failed during init");
        return false;
    }
    spdlog::info("QRDProcessorVDetectOne completed during init");
    if (const auto* basic = m_api.QRDProcessorVGetProcessorBasicInfo(kDevice)) {
        m_autoUpdate = basic->autoUpdate != 0;
        std::string name(basic->name, strnlen(basic->name, sizeof(basic->name)));
        spdlog::info("Processor Basic Info: Type={}, Name={}, Version={}.{}, AutoUpdate={}", basic->type,
                     name, static_cast<int>(basic->majorVersion), static_cast<int>(basic->minorVersion),
                     m_autoUpdate ? "Yes" : "No");
    } else {
        spdlog::warn("Failed to get Processor Basic Info during init");
    }
    spdlog::info("SDK initialization completed successfully");
    return true;
}

void FunctionByQRDSdk::StaticActiveUpdateCallback(SDataActiveUpdateMessage message) {
    if (auto* self = s_instance.load()) {
        self->ActiveUpdateCallback(message);
    }
}

void FunctionByQRDSdk::pushToPlugins(QRDPDMsg type) {
    PDPluginManager* plugins = m_pluginManager.load();
    if (plugins == nullptr) {
        return;
    }
    QRDPDMessage::__QRDPDMsgData record;
    record.msgType = type;
    plugins->notifyPlugins(record);
}

void FunctionByQRDSdk::ActiveUpdateCallback(SDataActiveUpdateMessage message) {
    const uint32_t flags = message.progressInfoUpdateFlag;
    if ((flags & kBootProgressBit) != 0) {
        const auto* boot = m_api.QRDProcessorVGetBootProgressInfo(kDevice);
        if (boot == nullptr) {
            spdlog::warn("pBootProgressInfo is null for boot progress");
        } else {
            spdlog::info("SDK boot progress: step={}, status={}, progress={:.2f}%", boot->step, boot->status,
                         boot->progress * 100);
            if (boot->status == 0 && boot->progress >= kProgressComplete && !m_bootCompleted) {
                spdlog::info("SDK boot completed");
                markBootCompleted();
            }
        }
    }
    if (message.screenGroupCountChanged != 0) {
        pushToPlugins(QRDPD_MSG_PUSH_GROUP_COUNT_UPDATE);
    }
    if ((flags & (kFactoryResetBit | kImportBackupBit)) != 0) {
        int32_t kind = (flags & kImportBackupBit) != 0 ? kStatusKindImportBackup : kStatusKindFactoryReset;
        const auto* status = m_api.QRDProcessorVGetStatusProgressInfo(kDevice, kind);
        if (status == nullptr) {
            spdlog::warn("pStatusProgressInfo is null, progressInfoUpdateFlag:{}", flags);
            return;
        }
        if (status->progress == kProgressComplete && m_lastStatusProgress != 1) {
            if (flags == kFactoryResetBit) {
                pushToPlugins(QRDPD_MSG_PUSH_FACTORYRESET);
            } else if (flags == kImportBackupBit) {
                pushToPlugins(QRDPD_MSG_PUSH_IMPORTDATA_BACKUPFILE);
            }
        }
        m_lastStatusProgress = status->progress >= kProgressComplete ? 1 : 0;
    }
}

bool FunctionByQRDSdk::screenGroupIds(std::vector<int32_t>& ids) {
    searchDevice();
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectScreenGroupCountInfo(kDevice);
        m_api.QRDProcessorVDetectCurrentGroupTotalInfo(kDevice);
    }
    const auto* info = m_api.QRDProcessorVGetScreenGroupIDInfo(kDevice);
    if (info == nullptr) {
        spdlog::error("Get Screen Group Index Info failed");
        return false;
    }
    int32_t count = std::min(info->count, kQrdMaxScreenGroups);
    ids.assign(info->ids, info->ids + std::max(count, 0));
    if (ids.empty()) {
        spdlog::warn("No screen groups found");
        return false;
    }
    return true;
}

bool FunctionByQRDSdk::isScreenGroupExists(int32_t ogId) {
    std::vector<int32_t> ids;
    return screenGroupIds(ids) && std::find(ids.begin(), ids.end(), ogId) != ids.end();
}

bool FunctionByQRDSdk::isAudioPresetExists(int32_t presetIndex) {
    searchDevice();
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectAudioPresetCountInfo(kDevice);
    }
    const auto* list = m_api.QRDProcessorVGetAudioPresetCountInfo(kDevice);
    if (list == nullptr) {
        spdlog::error("Get Audio Preset Count Info failed");
        return false;
    }
    if (presetIndex > list->count) {
        spdlog::warn("Preset index {} exceeds total preset count {}", presetIndex, list->count);
        return false;
    }
    int32_t count = std::min(list->count, kQrdMaxAudioPresets);
    for (int32_t i = 0; i < count; ++i) {
        spdlog::info("Preset Index: {}", list->indexes[i]);
        if (list->indexes[i] == presetIndex) {
            return true;
        }
    }
    return false;
}

bool FunctionByQRDSdk::isLayerExists(int32_t ogId, int32_t layerId) {
    searchDevice();
    if (!m_autoUpdate) {
        m_api.QRDProcessorVDetectScreenGroupLayerInfo(kDevice, ogId);
    }
    const auto* list = m_api.QRDProcessorVGetScreenGroupLayerCountInfo(kDevice, ogId);
    if (list == nullptr) {
        spdlog::error("Get Screen Group Layer Count Info failed for ogId: {}", ogId);
        return false;
    }
    if (list->count < 1) {
        spdlog::warn("No layers found for ogId: {}", ogId);
        return false;
    }
    int32_t count = std::min(list->count, kQrdMaxLayers);
    for (int32_t i = 0; i < count; ++i) {
        spdlog::info("ogId: {}, layerId: {}", ogId, list->layerIds[i]);
        if (list->layerIds[i] == layerId) {
            return true;
        }
    }
    return false;
}
