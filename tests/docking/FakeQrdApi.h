#pragma once

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/IQrdApi.h"

// A device as the library would cache it, with every call that changes the device recorded.
class FakeQrdApi : public QrdApiAbsent {
  public:
    FakeQrdApi() {
        std::memset(&groups, 0, sizeof(groups));
        std::memset(&presets, 0, sizeof(presets));
    }

    // What the fake answers.
    int32_t deviceCount = 1;
    SVScreenGroupIDInfo groups{};
    SVAudioPresetCountInfo presets{};
    std::map<int32_t, SVSceneCountInfo> scenes;
    std::map<int32_t, SSceneNameInfo> sceneNames;
    std::map<int32_t, SVScreenGroupLayerCountInfo> layers;
    uint32_t setStatus = QRD_OK;     // every setting call
    uint32_t saveStatus = QRD_OK;    // QRDProcessorVSaveSettings
    uint32_t detectStatus = QRD_OK;  // detect calls that are examined
    bool haveBoot = false;
    SVBootProgressInfo boot{};
    std::map<int32_t, SVOtherStatusProgressInfo> statusProgress;
    bool haveMonitoring = false;
    SVMonitoringInfo monitoring{};
    std::vector<SGroupOutputCoordinateInfo> outputs;
    std::map<int32_t, std::vector<::SRcvCardInfo>> cards;  // by absolute port
    std::vector<SVInputVideoSignalInfo> inputs;            // one input board in slot 1
    QRDActiveUpdateCallback callback = nullptr;
    bool haveBasic = false;
    SVBasicInfo basic{};
    bool haveNet = false;
    SVProcessorNetInfo net{};
    std::map<int32_t, SVScreenStateInfo> states;
    std::map<int32_t, SVScreenGroupColorInfo> colors;
    std::map<int32_t, SVScreenGroupNameInfo> names;
    std::map<int32_t, SVScreenGroupEdidInfo> edids;
    SVScreenGroupOutputCountInfo outputCount{};
    SVNetPortInfo connectedPort{1};

    // What the fake was asked to do, in order.
    std::vector<std::string> calls;
    SVSetGroupBright lastBright{};
    SVLoadingScene lastScene{};
    SVSetScreenGroupNameParam lastName{};
    SVMoveScreenGroupInputLayerParam lastMove{};
    std::vector<SVLayerAddEntry> lastAdd;

    void setGroups(std::vector<int32_t> ids) {
        groups.count = static_cast<int32_t>(ids.size());
        std::copy(ids.begin(), ids.end(), groups.ids);
    }
    void setLayers(int32_t og, std::vector<int32_t> ids) {
        SVScreenGroupLayerCountInfo l{};
        l.count = static_cast<int32_t>(ids.size());
        std::copy(ids.begin(), ids.end(), l.layerIds);
        layers[og] = l;
    }
    void setScenes(int32_t og, std::vector<uint16_t> ids) {
        SVSceneCountInfo s{};
        s.groupIndex = og;
        s.sceneCount = static_cast<uint16_t>(ids.size());
        std::copy(ids.begin(), ids.end(), s.sceneIds);
        scenes[og] = s;
    }
    int count(const std::string& name) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& c : calls) {
            n += c == name ? 1 : 0;
        }
        return n;
    }

    void record(const std::string& name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(name);
    }

    void QRDSetIsUseLoopbackIP(uint8_t) override { record("loopback"); }
    uint32_t QRDSearchAllDevice() override { return QRD_OK; }
    int32_t QRDGetDeviceCounts() override { return deviceCount; }
    void QRDRegisterDataActiveUpdateCallback(QRDActiveUpdateCallback cb) override { callback = cb; }
    uint32_t QRDProcessorVEnableDataActiveUpdate(int32_t, uint8_t) override { return QRD_OK; }
    uint32_t QRDProcessorVDetectBootProgressInfo(int32_t) override { return QRD_OK; }
    SVBootProgressInfo* QRDProcessorVGetBootProgressInfo(int32_t) override {
        return haveBoot ? &boot : nullptr;
    }
    SVOtherStatusProgressInfo* QRDProcessorVGetStatusProgressInfo(int32_t, int32_t kind) override {
        auto it = statusProgress.find(kind);
        return it == statusProgress.end() ? nullptr : &it->second;
    }
    uint32_t QRDProcessorVDetectOne(int32_t, SVDetectPrcParam& p) override {
        record("detectOne:" + std::to_string(p.detectFlag));
        return QRD_OK;
    }
    SVScreenGroupIDInfo* QRDProcessorVGetScreenGroupIDInfo(int32_t) override { return &groups; }
    SVAudioPresetCountInfo* QRDProcessorVGetAudioPresetCountInfo(int32_t) override { return &presets; }
    uint32_t QRDProcessorVDetectScreenGroupSceneGroupInfo(int32_t, int32_t) override { return detectStatus; }
    SVSceneCountInfo* QRDProcessorVGetSceneCountInfo(int32_t, int32_t og) override {
        auto it = scenes.find(og);
        return it == scenes.end() ? nullptr : &it->second;
    }
    SSceneNameInfo* QRDProcessorVGetScreenGroupSceneNameInfo(int32_t, int32_t, int32_t scene) override {
        auto it = sceneNames.find(scene);
        return it == sceneNames.end() ? nullptr : &it->second;
    }
    bool QRDProcessorVGetIsScenePresetColorBright(int32_t, int32_t, int32_t scene) override {
        return scene % 2 == 1;
    }
    uint32_t QRDProcessorVSaveSettings(const int32_t* ids, int32_t count) override {
        record("save");
        return ids != nullptr && ids[0] == 0 && count == 1 ? saveStatus : QRD_ERR_DEVICE_MISSING;
    }
    uint32_t QRDProcessorVSetScreenGroupBright(const int32_t*, int32_t, const SVSetGroupBright& p) override {
        record("bright");
        lastBright = p;
        return setStatus;
    }
    uint32_t QRDProcessorVSetScreenGroupColorTemperature(const int32_t*, int32_t,
                                                         const SVSetGroupColorTemperature&) override {
        record("colorTemperature");
        return setStatus;
    }
    uint32_t QRDProcessorVSetScreenGroupColorTemperatureSwitch(
        const int32_t*, int32_t, const SVSetGroupColorTemperatureSwitch&) override {
        record("colorTemperatureSwitch");
        return setStatus;
    }
    uint32_t QRDProcessorVSetScreenGroupNameNew(int32_t, const SVSetScreenGroupNameParam& p) override {
        record("groupName");
        lastName = p;
        return setStatus;
    }
    uint32_t QRDProcessorVSetScreenGroupFadeSwitch(int32_t, const SVSetScreenGroupFadeSwitch&) override {
        record("fadeSwitch");
        return setStatus;
    }
    uint32_t QRDProcessorVSetScreenGroupFadeTime(int32_t, const SVSetScreenGroupFadeTime&) override {
        record("fadeTime");
        return setStatus;
    }
    uint32_t QRDProcessorVLoadingPresetScene(int32_t, const SVLoadingScene& p) override {
        record("loadScene");
        lastScene = p;
        return setStatus;
    }
    uint32_t QRDProcessorVLoadAudioPreset(int32_t, const SVLoadAudioPreset&) override {
        record("loadAudioPreset");
        return setStatus;
    }
    uint32_t QRDProcessorVSetName(int32_t, const SVProcessorName&) override {
        record("setName");
        return setStatus;
    }
    uint32_t QRDProcessorVRebootDevice(int32_t, const SVTransmissionOption&) override {
        record("reboot");
        return QRD_OK;
    }
    SVScreenGroupLayerCountInfo* QRDProcessorVGetScreenGroupLayerCountInfo(int32_t, int32_t og) override {
        auto it = layers.find(og);
        return it == layers.end() ? nullptr : &it->second;
    }
    uint32_t QRDProcessorVAddScreenGroupInputLayer(int32_t, SVAddScreenGroupInputLayerParam& p) override {
        record("addLayer");
        lastAdd.assign(p.entries, p.entries + p.count);
        return setStatus;
    }
    uint32_t QRDProcessorVSetScreenGroupInputLayerCoordinate(
        int32_t, SVSetScreenGroupInputLayerCoordinateParam&) override {
        record("layerPosition");
        return setStatus;
    }
    uint32_t QRDProcessorVMoveScreenGroupInputLayer(int32_t, SVMoveScreenGroupInputLayerParam& p) override {
        record("moveLayer");
        lastMove = p;
        return setStatus;
    }
    uint32_t QRDProcessorVDetectAllInputVideoInfo(int32_t) override { return QRD_OK; }
    uint32_t QRDProcessorVGetBoardSlotNumIndexBySlotClass(int32_t, int32_t* slots, int32_t* count, int32_t,
                                                          bool) override {
        slots[0] = 1;
        *count = inputs.empty() ? 0 : 1;
        return QRD_OK;
    }
    int32_t QRDProcessorVGetBoardVideoCount(int32_t, int32_t) override {
        return static_cast<int32_t>(inputs.size());
    }
    uint32_t QRDProcessorVDetectInputVideoSignalInfo(int32_t, int32_t) override { return QRD_OK; }
    SVInputVideoSignalInfo* QRDProcessorVGetInputVideoSignalInfo(int32_t, int32_t, int32_t source) override {
        return source < static_cast<int32_t>(inputs.size()) ? &inputs[source] : nullptr;
    }
    int32_t QRDProcessorVGetScreenGroupOutputCount(int32_t, int32_t) override {
        return static_cast<int32_t>(outputs.size());
    }
    SGroupOutputCoordinateInfo* QRDProcessorVGetScreenGroupOutputInfo(int32_t, int32_t,
                                                                      int32_t pos) override {
        return pos >= 0 && pos < static_cast<int32_t>(outputs.size()) ? &outputs[pos] : nullptr;
    }
    uint32_t QRDProcessorVGetAbsPortIndexByPortMark(int32_t, SPortMark mark, int32_t& absIndex) override {
        if (mark.interfaceIndex < 0) {
            return 0xE083025E;
        }
        absIndex = mark.slotNum * 100 + mark.interfaceIndex;
        return QRD_OK;
    }
    uint32_t QRDReceiverDefaultDetectAll(int32_t, int32_t port) override {
        record("detectCards:" + std::to_string(port));
        return QRD_OK;
    }
    ::SRcvCardInfo* QRDReceiverGetInfoEx(int32_t, int32_t port, int32_t card) override {
        auto it = cards.find(port);
        if (it == cards.end() || card >= static_cast<int32_t>(it->second.size())) {
            return nullptr;
        }
        return &it->second[card];
    }
    template <class T>
    static T* find(std::map<int32_t, T>& m, int32_t key) {
        auto it = m.find(key);
        return it == m.end() ? nullptr : &it->second;
    }
    SVBasicInfo* QRDProcessorVGetProcessorBasicInfo(int32_t) override { return haveBasic ? &basic : nullptr; }
    SVProcessorNetInfo* QRDProcessorVGetNetInfo(int32_t) override { return haveNet ? &net : nullptr; }
    SVScreenStateInfo* QRDProcessorVGetScreenStateInfo(int32_t, int32_t og) override {
        return find(states, og);
    }
    SVScreenGroupColorInfo* QRDProcessorVGetScreenGroupColorInfo(int32_t, int32_t og) override {
        return find(colors, og);
    }
    SVScreenGroupNameInfo* QRDProcessorVGetScreenGroupNameInfo(int32_t, int32_t og) override {
        return find(names, og);
    }
    SVScreenGroupEdidInfo* QRDProcessorVGetScreenGroupEdidInfo(int32_t, int32_t og) override {
        return find(edids, og);
    }
    SVScreenGroupOutputCountInfo* QRDProcessorVGetScreenGroupOutputCountInfo(int32_t, int32_t) override {
        outputCount.count = static_cast<int32_t>(outputs.size());
        return &outputCount;
    }
    SVNetPortInfo* QRDProcessorVGetNetPortInfo(int32_t, int32_t slot, int32_t port) override {
        record("netPort:" + std::to_string(slot) + ":" + std::to_string(port));
        return &connectedPort;
    }
    SVMonitoringInfo* QRDProcessorVGetMonitoringInfo(int32_t) override {
        return haveMonitoring ? &monitoring : nullptr;
    }

  private:
    mutable std::mutex m_mutex;
};
