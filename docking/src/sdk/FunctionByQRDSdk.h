#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "IQrdApi.h"
#include "msg/FunctionBase.h"

// Reply codes of the request handlers.
constexpr int32_t kPDCodeSuccess = 20000;
constexpr int32_t kPDCodeInvalid = 20002;
constexpr int32_t kPDCodeFailed = 20003;
constexpr int32_t kPDCodeNotFound = 20201;

// Requests carried out through the device-control library on device 0 of its current set (the
// processor this daemon runs on, over the loopback address), and the device's pushes turned into
// plug-in pushes.
class FunctionByQRDSdk : public FunctionBase {
  public:
    explicit FunctionByQRDSdk(IQrdApi& api);
    ~FunctionByQRDSdk() override;

    // Opens the connection and waits for the device's boot-complete report; false when no device
    // was found, the wait ran out or the full detection failed.
    bool init();
    void searchDevice();
    bool isScreenGroupExists(int32_t ogId);
    bool isAudioPresetExists(int32_t presetIndex);
    bool isLayerExists(int32_t ogId, int32_t layerId);

    static void StaticActiveUpdateCallback(SDataActiveUpdateMessage message);
    void ActiveUpdateCallback(SDataActiveUpdateMessage message);

    bool autoUpdate() const { return m_autoUpdate; }

    static constexpr int64_t DEFAULT_BOOT_WAIT_TIME_MS = 120000;

    // Commands.
    void brightnessAdjust(std::string& data);
    void freezeScreen(std::string& data);
    void loadPreset(std::string& data);
    void powerScreen(std::string& data);
    void testPattern(std::string& data);
    void colorTemperatureAdjust(std::string& data);
    void screenNameAdjust(std::string& data);
    void resetReceiveErrorRateAdjust(std::string& data);
    void setDeviceName(std::string& data);
    void setScreenFadeEffect(std::string& data);
    void setAudioMute(std::string& data);
    void loadAudioPreset(std::string& data);
    void rebootDevice(std::string& data);
    void shutdownDevice(std::string& data);
    // Layers.
    void layerAdd(std::string& data);
    void layerDelete(std::string& data);
    void layerSetPosition(std::string& data);
    void layerSetZOrder(std::string& data);
    void layerSetSource(std::string& data);
    void getScreenGroupLayerList(std::string& data);
    // Queries.
    void processInfo(std::string& data);
    void getOutputGroupInfo(std::string& data);
    void getBrightness(std::string& data);
    void getColorTemperature(std::string& data);
    void getPreset(std::string& data);
    void getScreenLock(std::string& data);
    void getOutputGroupInfoList(std::string& data);
    void getInputSources(std::string& data);
    void getOutputCoordinateinfo(std::string& data);
    void getReceiverMapping(std::string& data);
    void getReceiverInfo(std::string& data);
    void getMonitorDevice(std::string& data);

    void getScreenBasicInfo(int32_t ogId, QRDPDMsgProtobuf::ScreenBasicInfo& info);
    void getAllScreenBasicInfo(std::vector<QRDPDMsgProtobuf::ScreenBasicInfo>& list);
    void getAllInputSourceInfo(std::vector<QRDPDMsgProtobuf::InputSourceInfo>& list);
    static std::string sourceTypeToString(int32_t sourceType);
    static std::string colorSpaceToString(int32_t colorSpace);

  private:
    void registerHandlers(int32_t deviceId);
    void markBootCompleted();
    void pushToPlugins(QRDPDMsgProtobuf::QRDPDMsg type);
    // The screen groups' ids as the library lists them after a refresh (clamped to the record's
    // capacity); false when there are none.
    bool screenGroupIds(std::vector<int32_t>& ids);
    // Absolute port index of an output's port; false when the library has none.
    bool absolutePortIndex(int32_t device, const SGroupOutputCoordinateInfo& output, int32_t& absIndex);
    void delayedPower(bool shutdown);
    // A query answered from the group's colour record.
    template <class Req, class Fill>
    void colorQuery(std::string& data, Fill fill);

    IQrdApi& m_api;
    std::atomic<bool> m_sdkConnected{false};
    std::atomic<bool> m_bootCompleted{false};
    std::atomic<bool> m_autoUpdate{false};
    std::mutex m_bootMutex;
    std::condition_variable m_bootCondition;
    int32_t m_lastStatusProgress = 0;

    static std::atomic<FunctionByQRDSdk*> s_instance;
};
