#include "models/common/CDifferenceTypeFactory.h"

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "runtime/common/CSingleton.h"
#include "runtime/log/CLog.h"
#include "utils/device/CGpioOpt.h"

namespace {

constexpr EDeviceID kUnlistedModel = EDeviceID_Tolvane;

std::string configPath() {
    return platform::devicePath(CDifferenceTypeFactory::kConfigFile);
}

void writeConfig(EDeviceID id) {
    std::ofstream out(configPath(), std::ios::trunc);
    if (!out) {
        return;
    }
    nlohmann::json j;
    j["deviceId"] = static_cast<int>(id);
    out << j.dump();
    out.flush();
}

}  // namespace

CDifferenceTypeFactory& CDifferenceTypeFactory::getInstance() {
    return CSingleton<CDifferenceTypeFactory>::getInstance();
}

CDifferenceTypeFactory::CDifferenceTypeFactory() {
    m_deviceMap = {
        {SHardwareId{0x07}, {EDeviceID_Tolvane, "Tolvane"}},
        {SHardwareId{0x09}, {EDeviceID_Sorrine, "Sorrine"}},
        {SHardwareId{0x0B}, {EDeviceID_Vardo, "Vardo"}},
        {SHardwareId{0x0D}, {EDeviceID_Varduna, "Varduna"}},
        {SHardwareId{0x0F}, {EDeviceID_Tolvane, "Tolvane"}},
    };
    m_pcbVersionMap = {
        {SHardwareId{0x07}, 2}, {SHardwareId{0x09}, 1}, {SHardwareId{0x0D}, 1}, {SHardwareId{0x0F}, 1}};

    uint8_t id = 0;
    for (int i = 0; i < 4; ++i) {
        // A failed read gives -1, so that line counts as 1.
        int level = CGpioOpt::Get(kHardwareIdGpio[i]);
        id = static_cast<uint8_t>(id | ((level & 1) << (3 - i)));
    }
    m_hardwareId.value = id;

    platform::commandRunner().run({"setprop", kPcbVersionProperty, std::to_string(getBackActualPCBId_int())});

    EDeviceID model = kUnlistedModel;
    auto it = m_deviceMap.find(m_hardwareId);
    if (it != m_deviceMap.end()) {
        model = it->second.first;
    }
    m_configFlag = false;
    updateConfigJson(model, false);
    m_configFlag = true;
    spdlog::info("CDifferenceTypeFactory getDeviceIDByHardId:{},getNowDeviceIDByJson:{} hardId{}",
                 static_cast<int>(model), static_cast<int>(getNowDeviceIDByJson()),
                 static_cast<int>(m_hardwareId.value));
}

EDeviceID& CDifferenceTypeFactory::getNowDeviceIDByJson() {
    static EDeviceID deviceID = EDeviceID_None;
    if (deviceID != EDeviceID_None) {
        return deviceID;
    }
    struct stat st {};
    if (::stat(configPath().c_str(), &st) == 0) {
        std::ifstream in(configPath());
        if (!in) {
            return deviceID;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        if (j.is_object()) {
            auto v = j.find("deviceId");
            if (v != j.end() && v->is_number()) {
                deviceID = static_cast<EDeviceID>(static_cast<uint8_t>(
                    v->is_number_float() ? static_cast<int64_t>(v->get<double>()) : v->get<int64_t>()));
            }
        }
        return deviceID;
    }
    writeConfig(EDeviceID_Tolvane);
    deviceID = EDeviceID_Tolvane;
    return deviceID;
}

void CDifferenceTypeFactory::updateConfigJson(EDeviceID id, bool killService) {
    writeConfig(id);
    getNowDeviceIDByJson() = id;
    if (killService) {
        // The service's own process: whatever starts it again starts it under the new model.
        CLog::sys_info("device model changed to {}, restarting the service", static_cast<int>(id));
        CLog::sys_flush();
        ::kill(::getpid(), SIGKILL);
    }
}

int CDifferenceTypeFactory::getBackActualPCBId_int() const {
    auto it = m_pcbVersionMap.find(m_hardwareId);
    return it == m_pcbVersionMap.end() ? 0 : it->second;
}

std::vector<EDeviceID> CDifferenceTypeFactory::getSupportDevices() const {
    std::vector<EDeviceID> out;
    for (const auto& [hw, entry] : m_deviceMap) {
        out.push_back(entry.first);
    }
    return out;
}

std::string CDifferenceTypeFactory::getDeviceName() const {
    EDeviceID now = getNowDeviceIDByJson();
    for (const auto& [hw, entry] : m_deviceMap) {
        if (entry.first == now) {
            return entry.second;
        }
    }
    return kFallbackName;
}

void CDifferenceTypeFactory::resetCacheForTest() {
    getNowDeviceIDByJson() = EDeviceID_None;
}

std::map<EDeviceID, std::map<std::string, CDifferenceTypeFactory::ItemCreator>>&
CDifferenceTypeFactory::getConstructorMap1() {
    static std::map<EDeviceID, std::map<std::string, ItemCreator>> constructorMap;
    return constructorMap;
}
