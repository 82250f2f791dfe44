#include "module/base/simulator/CBasicData.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/network/CIpData.h"
#include "module/base/paramStore/CDualBackupParamStore.h"
#include "module/base/paramStore/StoreFileOps.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "runtime/log/CLog.h"
#include "utils/config/CConfigure.h"

namespace {

constexpr uint8_t kMiscColorTempBrightBit = 4;
constexpr uint8_t kMiscSimpleEdidBit = 5;
constexpr uint8_t kSwitchOutputNetportBit = 0;
constexpr uint16_t kFrontInfoBit = 11;
constexpr uint16_t kUDisk1Bit = 12;
constexpr uint16_t kUDisk2Bit = 13;
constexpr uint16_t kDefaultEdidFreq = 6000;
constexpr uint16_t kDefaultEdidWidth = 1920;
constexpr uint16_t kDefaultEdidHeight = 1080;
constexpr uint16_t kEdidFlagKeepMask = 0xC0FC;
constexpr uint16_t kEdidFlagDefault = 0x0100;
constexpr std::size_t kNameEntryBytes = 34;
constexpr std::size_t kBrightEntryBytes = 4;
constexpr std::size_t kGroupIndexBytes = 2;
constexpr float kGenlockFrequencyTolerance = 0.01f;
constexpr float kGenlockHundredthsTolerance = 0.1f;

template <typename T>
T readLe(const uint8_t* p) {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<T>(p[i]) << (8 * i);
    }
    return v;
}
template <typename T>
void writeLe(uint8_t* p, T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

template <typename T>
bool readNumber(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        return false;
    }
    out = static_cast<T>(it->is_number_float() ? static_cast<uint64_t>(it->get<double>())
                                               : it->get<uint64_t>());
    return true;
}

void setBit(uint16_t& field, uint16_t bit, bool on) {
    field = static_cast<uint16_t>(on ? (field | (1u << bit)) : (field & ~(1u << bit)));
}

bool setByteBit(uint8_t& field, uint8_t bit, uint8_t on) {
    uint8_t next = static_cast<uint8_t>(on ? (field | (1u << bit)) : (field & ~(1u << bit)));
    if (next == field) {
        return false;
    }
    field = next;
    return true;
}

}  // namespace

CBasicData::CBasicData(CDeviceSimulatorHelper* helper)
    : CBasicData(helper, helper ? helper->getStoreDir() : std::string(),
                 CDifferenceTypeFactory::getInstance().getDeviceName()) {}

CBasicData::CBasicData(CDeviceSimulatorHelper* helper, const std::string& helperFolder,
                       const std::string& modelName)
    : m_helper(helper) {
    m_saveDirPath = helperFolder;
    m_ipData = std::make_unique<CIpData>(this, helperFolder, modelName);
    BasicDataInit(0, 0);
    CConfigure::createDirectorys(helperFolder);
    m_savePath = helperFolder + "/" + kFileName;
    spdlog::info("CBasicData::CBasicData m_savePath:{}", m_savePath);
    // An earlier layout kept the file in the general parameter folder; it moves only after its
    // copy succeeded.
    for (const auto& file : storefs::matchingFiles(CConfigure().getSaveProcessorParamPath(), kFileName)) {
        const std::string target = helperFolder + "/" + std::filesystem::path(file).filename().string();
        if (storefs::copyFileAtomic(file, target)) {
            storefs::removeFile(file);
        } else {
            spdlog::error("CBasicData could not move {} to {}", file, target);
        }
    }
    m_activePortSub = SMsgObj<Msg::SInBoardActivePortChange>(
        SMsgObjPriority(), this,
        [this](Msg::SInBoardActivePortChange& change) { onActivePortChange(change); });
    SelfMessager::subcribeObj<Msg::SInBoardActivePortChange>(kActivePortChangeTopic, m_activePortSub);
}

CBasicData::~CBasicData() {
    SelfMessager::unSubscribe<Msg::SInBoardActivePortChange>(kActivePortChangeTopic, m_activePortSub);
}

void CBasicData::BasicDataInit(int keepNetwork, int keepOutputEdid) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (keepNetwork == 0) {
        m_deviceNetwork = network::defaultEth0();
    }
    m_eth1Network.dhcp = 0;
    m_eth1Network.ipAddr = {222, 210, 1, 3};
    m_eth1Network.mask = {255, 255, 255, 0};
    m_eth1Network.gateway = {222, 210, 1, 0};
    m_deviceName = kDefaultDeviceName;
    m_vpMiscellaneous = kDefaultMisc;

    uint8_t* f = m_functionSupportFlag.data();
    writeLe<uint32_t>(f + 0, (readLe<uint32_t>(f + 0) & 0xB7A00000u) | 0x480DFFADu);
    writeLe<uint64_t>(f + 5, (readLe<uint64_t>(f + 5) & 0xFF8A00012BDF6F0Full) | 0x75BFFAC42090F0ull);
    writeLe<uint32_t>(f + 13, (readLe<uint32_t>(f + 13) & 0xFFFFFC0Fu) | 0x00000BEEu);
    f[21] = static_cast<uint8_t>(f[21] & ~1u);

    m_netportGroups.enable = 0;
    for (auto& g : m_netportGroups.groups) {
        g.bright = kDefaultGroupBright;
        g.name = std::string();
        g.content.fill(0);
    }
    if (keepOutputEdid == 0) {
        m_deviceOutputEdid.freq = kDefaultEdidFreq;
        m_deviceOutputEdid.width = kDefaultEdidWidth;
        m_deviceOutputEdid.height = kDefaultEdidHeight;
        m_deviceOutputEdid.flag =
            static_cast<uint16_t>((m_deviceOutputEdid.flag & kEdidFlagKeepMask) | kEdidFlagDefault);
    }
    m_functionSwitchFlag = 0;
    m_ipcList = nlohmann::json::array();
    m_inputBindings.clear();
    m_inputGroups.clear();
}

bool CBasicData::paramToJson(nlohmann::json& value) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    nlohmann::json data = nlohmann::json::array();
    for (uint8_t b : m_deviceOutputEdid.data) {
        data.push_back(static_cast<unsigned>(b));
    }
    value["edid"] = {{"OGEDIDInfo_freq", static_cast<unsigned>(m_deviceOutputEdid.freq)},
                     {"OGEDIDInfo_width", static_cast<unsigned>(m_deviceOutputEdid.width)},
                     {"OGEDIDInfo_height", static_cast<unsigned>(m_deviceOutputEdid.height)},
                     {"OGEDIDInfo_flag", static_cast<unsigned>(m_deviceOutputEdid.flag)},
                     {"OGEDIDInfo_data", data}};
    value["basic"] = {{"basic_deviceName", m_deviceName},
                      {"basic_UFuncSwitchFlag", static_cast<unsigned>(m_functionSwitchFlag)}};
    value["misc"] = {{"misc_flag", static_cast<unsigned>(m_vpMiscellaneous)}};
    SaveInputBind(value);
    SaveInputGroup(value);
    if (!m_ipcList.empty()) {
        value["IpcInfoVector"] = m_ipcList;
    }
    return true;
}

bool CBasicData::loadParamFromJson(const nlohmann::json& value) {
    if (!value.is_object()) {
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    auto edid = value.find("edid");
    if (edid != value.end() && edid->is_object()) {
        tagSDeviceEDID e;
        readNumber(*edid, "OGEDIDInfo_freq", e.freq);
        readNumber(*edid, "OGEDIDInfo_width", e.width);
        readNumber(*edid, "OGEDIDInfo_height", e.height);
        readNumber(*edid, "OGEDIDInfo_flag", e.flag);
        auto data = edid->find("OGEDIDInfo_data");
        if (data != edid->end() && data->is_array()) {
            for (std::size_t i = 0; i < data->size() && i < e.data.size(); ++i) {
                e.data[i] =
                    (*data)[i].is_number() ? static_cast<uint8_t>((*data)[i].get<int64_t>() & 0xFF) : 0;
            }
        }
        SetDeviceOutputEdid(e);
        spdlog::debug("LoadEDID");
    }
    auto basic = value.find("basic");
    if (basic != value.end() && basic->is_object()) {
        auto name = basic->find("basic_deviceName");
        if (name != basic->end() && name->is_string()) {
            SetDeviceName(name->get<std::string>());
        }
        readNumber(*basic, "basic_UFuncSwitchFlag", m_functionSwitchFlag);
        spdlog::debug("LoadBasic");
    }
    auto misc = value.find("misc");
    if (misc != value.end() && misc->is_object()) {
        readNumber(*misc, "misc_flag", m_vpMiscellaneous);
    }
    LoadInputBind(value);
    LoadInputGroup(value);
    auto ipc = value.find("IpcInfoVector");
    if (ipc != value.end()) {
        if (ipc->is_array()) {
            m_ipcList = *ipc;
            spdlog::debug("LoadIpcListData");
        } else {
            spdlog::error("ipc vector is not array!\n");
        }
    }
    return true;
}

std::string CBasicData::saveParam() {
    std::lock_guard<std::mutex> lock(m_fileMutex);
    std::string path = IBaseStoreParam::saveParam();
    CDualBackupParamStore(m_ipData.get()).saveParam();
    return path;
}

bool CBasicData::loadParam() {
    std::lock_guard<std::mutex> lock(m_fileMutex);
    CDualBackupParamStore(m_ipData.get()).loadParam();
    return IBaseStoreParam::loadParamFromFile(m_savePath);
}

tagSNetworkSetting CBasicData::GetDeviceNetWork() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_deviceNetwork;
}

bool CBasicData::SetDeviceNetwork(const tagSNetworkSetting& setting) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (setting == m_deviceNetwork) {
        return false;
    }
    m_deviceNetwork = setting;
    return true;
}

tagSNetworkSetting CBasicData::GetEth1NetworkSetting() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_eth1Network;
}

std::string CBasicData::GetDeviceName() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_deviceName;
}

bool CBasicData::SetDeviceName(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (name == m_deviceName) {
        return false;
    }
    m_deviceName = name;
    return true;
}

tagSDeviceEDID CBasicData::GetDeviceOutputEdid() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_deviceOutputEdid;
}

bool CBasicData::SetDeviceOutputEdid(const tagSDeviceEDID& edid) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (edid == m_deviceOutputEdid) {
        return false;
    }
    m_deviceOutputEdid = edid;
    return true;
}

uint8_t CBasicData::GetVpMiscellaneous() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_vpMiscellaneous;
}

bool CBasicData::SetColorTemperatureBrightnessConstEable(uint8_t enable) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return setByteBit(m_vpMiscellaneous, kMiscColorTempBrightBit, enable);
}

bool CBasicData::SetSimpleEDID(uint8_t enable) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return setByteBit(m_vpMiscellaneous, kMiscSimpleEdidBit, enable);
}

uint8_t CBasicData::GetFunctionSwitchFlag() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_functionSwitchFlag;
}

bool CBasicData::SetOutputNetport(uint8_t enable) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return setByteBit(m_functionSwitchFlag, kSwitchOutputNetportBit, enable);
}

std::array<uint8_t, CBasicData::kFunctionSupportBytes> CBasicData::GetFunctionSupportFlag() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_functionSupportFlag;
}

uint16_t CBasicData::GetRealTimeChangeFlag() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_realTimeChangeFlag;
}

void CBasicData::SetObtainFrontInfo(uint8_t obtained) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    setBit(m_realTimeChangeFlag, kFrontInfoBit, (obtained & 1) != 0);
}

void CBasicData::setUDiskConnectInfo(int connected, EUSBID id) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (id == EUSBID_1) {
        setBit(m_realTimeChangeFlag, kUDisk1Bit, connected != 0);
    } else if (id == EUSBID_2) {
        setBit(m_realTimeChangeFlag, kUDisk2Bit, connected != 0);
    } else {
        spdlog::error("usdbID {} is not exist", static_cast<int>(id));
    }
}

int CBasicData::getUDiskConnectInfo(EUSBID id) const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (id == EUSBID_1) {
        return (m_realTimeChangeFlag >> kUDisk1Bit) & 1;
    }
    if (id == EUSBID_2) {
        return (m_realTimeChangeFlag >> kUDisk2Bit) & 1;
    }
    spdlog::error("usdbID {} is not exist", static_cast<int>(id));
    return 0;
}

bool CBasicData::SetAutoBright(const tagSDeviceStatusAutoBright& value) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    m_autoBright = value;
    return true;
}

tagSDeviceStatusAutoBright CBasicData::GetAutoBright() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_autoBright;
}

bool CBasicData::EnableNetportGroup(uint8_t enable) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (enable == m_netportGroups.enable) {
        return false;
    }
    m_netportGroups.enable = enable;
    return true;
}

bool CBasicData::setNetportGroups(uint16_t count, const uint8_t* entries, std::size_t length,
                                  std::size_t entrySize,
                                  const std::function<bool(tagSNetportGroup&, const uint8_t*)>& apply) {
    if (count < 1 || count > tagSNetportGroups::kGroups || entries == nullptr) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    bool changed = false;
    // Only whole entries inside the received bytes are read.
    for (std::size_t i = 0; i < count && (i + 1) * entrySize <= length; ++i) {
        const uint8_t* e = entries + i * entrySize;
        uint16_t index = readLe<uint16_t>(e);
        if (index >= tagSNetportGroups::kGroups) {
            break;
        }
        changed = apply(m_netportGroups.groups[index], e + kGroupIndexBytes) || changed;
    }
    return changed;
}

bool CBasicData::SetNetportGroupName(uint16_t count, const uint8_t* entries, std::size_t length) {
    return setNetportGroups(count, entries, length, kNameEntryBytes,
                            [](tagSNetportGroup& g, const uint8_t* p) {
                                const char* text = reinterpret_cast<const char*>(p);
                                MyString<32> name(std::string(text, strnlen(text, 32)));
                                if (name == g.name) {
                                    return false;
                                }
                                g.name = name;
                                return true;
                            });
}

bool CBasicData::SetNetportGroupName(uint16_t index, const std::string& name) {
    if (index >= tagSNetportGroups::kGroups) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    MyString<32> value(name);
    if (value == m_netportGroups.groups[index].name) {
        return false;
    }
    m_netportGroups.groups[index].name = value;
    return true;
}

bool CBasicData::SetNetportGroupContent(uint16_t count, const uint8_t* entries, std::size_t length) {
    return setNetportGroups(count, entries, length, kNameEntryBytes,
                            [](tagSNetportGroup& g, const uint8_t* p) {
                                if (std::memcmp(g.content.data(), p, g.content.size()) == 0) {
                                    return false;
                                }
                                std::memcpy(g.content.data(), p, g.content.size());
                                return true;
                            });
}

bool CBasicData::SetNetportGroupBright(uint16_t count, const uint8_t* entries, std::size_t length) {
    return setNetportGroups(count, entries, length, kBrightEntryBytes,
                            [](tagSNetportGroup& g, const uint8_t* p) {
                                uint16_t bright = readLe<uint16_t>(p);
                                if (bright == g.bright) {
                                    return false;
                                }
                                g.bright = bright;
                                return true;
                            });
}

void CBasicData::GetNetPortGroups(tagSNetportGroups& out) const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    out = m_netportGroups;
}

bool CBasicData::SetGenlockInfo(const tagSGenlockInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    if (info.flags == m_genlockInfo.flags &&
        std::fabs(info.frequency - m_genlockInfo.frequency) <= kGenlockFrequencyTolerance &&
        std::fabs(info.hundredths - m_genlockInfo.hundredths) <= kGenlockHundredthsTolerance &&
        info.value == m_genlockInfo.value) {
        return false;
    }
    m_genlockInfo = info;
    return true;
}

tagSGenlockInfo CBasicData::GetGenlockInfo() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_genlockInfo;
}

bool CBasicData::SetUartParam(uint8_t port, const tagSUartParam& param) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    auto& stored = m_uartParams[port];
    if (stored == param) {
        return false;
    }
    stored = param;
    return true;
}

void CBasicData::setDeviceWorkStatusInfo(EDeviceWorkStatus status, const tagSDeviceWorkProcessInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    m_workStatusInfos[status] = info;
}

bool CBasicData::getDeviceWorkStatusInfo(EDeviceWorkStatus status, tagSDeviceWorkProcessInfo& out) const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    auto it = m_workStatusInfos.find(status);
    if (it == m_workStatusInfos.end()) {
        return false;
    }
    out = it->second;
    return true;
}

nlohmann::json CBasicData::getIpcListJson() const {
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_ipcList;
}
