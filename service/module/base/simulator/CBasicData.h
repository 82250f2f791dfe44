#pragma once

#include "core/channel/UartParam.h"
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "module/base/network/NetworkTypes.h"
#include "module/base/paramStore/IBaseStoreParam.h"
#include "module/base/simulator/EDeviceWorkStatus.h"
#include "module/base/simulator/InputGroupTypes.h"
#include "module/base/simulator/MyString.h"
#include "module/subBoard/IpBoard/CIpcListData.h"
#include "runtime/messager/SelfMessager.h"

class CDeviceSimulatorHelper;
class CIpData;

struct tagSDeviceEDID {
    uint16_t freq = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t flag = 0;
    std::array<uint8_t, 256> data{};
    bool operator==(const tagSDeviceEDID& o) const {
        return freq == o.freq && width == o.width && height == o.height && flag == o.flag && data == o.data;
    }
    bool operator!=(const tagSDeviceEDID& o) const { return !(*this == o); }
};

struct tagSNetportGroup {
    uint16_t bright = 0;
    MyString<32> name;
    std::array<uint8_t, 32> content{};
};

struct tagSNetportGroups {
    static constexpr std::size_t kGroups = 16;
    uint8_t enable = 0;
    std::array<tagSNetportGroup, kGroups> groups{};
};

struct tagSGenlockInfo {
    uint8_t flags = 0;
    float frequency = 0.0f;
    uint16_t value = 0;
    float hundredths = 0.0f;
};

// Automatic brightness as the host sets it (held in memory only).
struct tagSDeviceStatusAutoBright {
    uint8_t enable = 0;
    uint8_t bright = 0;
};

struct tagSDeviceWorkProcessInfo {
    uint16_t state = 0;
    uint16_t progress = 0;
};

enum EUSBID : uint8_t { EUSBID_1 = 1, EUSBID_2 = 2 };

// The device-wide basic parameters: name, output EDID, flag bytes, input bindings and groups and
// the camera list (persisted in "basicParam" of the model folder), the eth0 settings (persisted
// in the shared "ipConfig.json"), and run-time records that are never written.
class CBasicData : public IBaseStoreParam {
  public:
    static constexpr const char* kFileName = "basicParam";
    static constexpr const char* kDefaultDeviceName = "Processor";
    static constexpr uint8_t kDefaultMisc = 16;
    static constexpr uint16_t kDefaultRealTimeChangeFlag = 0x0010;
    static constexpr uint16_t kDefaultGroupBright = 10000;
    static constexpr std::size_t kFunctionSupportBytes = 23;

    explicit CBasicData(CDeviceSimulatorHelper* helper);
    CBasicData(CDeviceSimulatorHelper* helper, const std::string& helperFolder, const std::string& modelName);
    ~CBasicData() override;

    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;
    std::string saveParam() override;
    bool loadParam() override;

    void BasicDataInit(int keepNetwork, int keepOutputEdid);

    tagSNetworkSetting GetDeviceNetWork() const;
    bool SetDeviceNetwork(const tagSNetworkSetting& setting);
    tagSNetworkSetting GetEth1NetworkSetting() const;
    std::string GetDeviceName() const;
    // The name is text already decoded from its frame's encoding by the command handler.
    bool SetDeviceName(const std::string& name);
    tagSDeviceEDID GetDeviceOutputEdid() const;
    bool SetDeviceOutputEdid(const tagSDeviceEDID& edid);
    uint8_t GetVpMiscellaneous() const;
    bool SetColorTemperatureBrightnessConstEable(uint8_t enable);
    bool SetSimpleEDID(uint8_t enable);
    uint8_t GetFunctionSwitchFlag() const;
    bool SetOutputNetport(uint8_t enable);
    std::array<uint8_t, kFunctionSupportBytes> GetFunctionSupportFlag() const;
    uint16_t GetRealTimeChangeFlag() const;
    void SetObtainFrontInfo(uint8_t obtained);
    void setUDiskConnectInfo(int connected, EUSBID id);
    int getUDiskConnectInfo(EUSBID id) const;

    bool EnableNetportGroup(uint8_t enable);
    bool SetNetportGroupName(uint16_t count, const uint8_t* entries, std::size_t length);
    bool SetNetportGroupName(uint16_t index, const std::string& name);
    bool SetNetportGroupContent(uint16_t count, const uint8_t* entries, std::size_t length);
    bool SetNetportGroupBright(uint16_t count, const uint8_t* entries, std::size_t length);
    void GetNetPortGroups(tagSNetportGroups& out) const;

    // Always a change: the setting is stored as sent.
    bool SetAutoBright(const tagSDeviceStatusAutoBright& value);
    tagSDeviceStatusAutoBright GetAutoBright() const;

    bool SetGenlockInfo(const tagSGenlockInfo& info);
    tagSGenlockInfo GetGenlockInfo() const;
    bool SetUartParam(uint8_t port, const tagSUartParam& param);
    void setDeviceWorkStatusInfo(EDeviceWorkStatus status, const tagSDeviceWorkProcessInfo& info);
    bool getDeviceWorkStatusInfo(EDeviceWorkStatus status, tagSDeviceWorkProcessInfo& out) const;

    // ---- input groups ----
    static constexpr const char* kActivePortChangeTopic = "SInBoardActivePortChange";
    bool NewInputGroup(uint8_t& id);
    bool DeleteInputGroup(uint8_t id);
    bool SetInputGroupInputInfo(uint8_t id, tagSInputGroupInputInfoSetting& setting);
    bool SetInputGroupName(uint8_t id, const tagSInputGroupNameSetting& setting);
    bool GetInputGroup(uint8_t id, tagSInputGroup& out) const;
    std::vector<tagSInputGroup> GetInputGroups() const;
    void GetInputGroupNumAndIds(std::vector<uint8_t>& ids) const;
    bool updateInputGroup(void* /*port*/) { return true; }
    bool filterInputGroup(std::vector<tagSIGInputInfo>& inputs);
    static void remove_duplicates(std::vector<tagSIGInputInfo>& inputs);
    // The active connector of a paired input port changed: groups follow it.
    void onActivePortChange(const Msg::SInBoardActivePortChange& change);

    // ---- input bindings ----
    bool DeleteInputBinding(uint8_t id);
    bool SetInputBindingInputInfo(uint8_t id, const tagSInputBindingInputInfoSetting& setting);
    bool GetInputBinding(uint8_t id, tagSInputBinding& out) const;
    void GetInputBindingNumAndIds(std::vector<uint8_t>& ids) const;

    // The camera list as stored (its commands build on it).
    nlohmann::json getIpcListJson() const;
    CIpcListData getIpcListData() const { return CIpcListData(getIpcListJson()); }

  private:
    bool setNetportGroups(uint16_t count, const uint8_t* entries, std::size_t length, std::size_t entrySize,
                          const std::function<bool(tagSNetportGroup&, const uint8_t*)>& apply);

    CDeviceSimulatorHelper* m_helper = nullptr;
    mutable std::recursive_mutex m_dataMutex;
    std::mutex m_fileMutex;
    tagSNetworkSetting m_deviceNetwork;
    tagSNetworkSetting m_eth1Network;
    std::string m_deviceName;
    tagSDeviceEDID m_deviceOutputEdid;
    uint8_t m_vpMiscellaneous = 0;
    tagSNetportGroups m_netportGroups;
    tagSGenlockInfo m_genlockInfo;
    tagSDeviceStatusAutoBright m_autoBright;
    std::map<uint8_t, tagSUartParam> m_uartParams;
    void SaveInputGroup(nlohmann::json& value) const;
    void SaveInputBind(nlohmann::json& value) const;
    void LoadInputGroup(const nlohmann::json& value);
    void LoadInputBind(const nlohmann::json& value);

    std::vector<tagSInputBinding> m_inputBindings;
    std::vector<tagSInputGroup> m_inputGroups;
    SMsgObj<Msg::SInBoardActivePortChange> m_activePortSub;
    nlohmann::json m_ipcList = nlohmann::json::array();
    std::array<uint8_t, kFunctionSupportBytes> m_functionSupportFlag{};
    uint16_t m_realTimeChangeFlag = kDefaultRealTimeChangeFlag;
    uint8_t m_functionSwitchFlag = 0;
    std::map<EDeviceWorkStatus, tagSDeviceWorkProcessInfo> m_workStatusInfos;
    std::unique_ptr<CIpData> m_ipData;
};
