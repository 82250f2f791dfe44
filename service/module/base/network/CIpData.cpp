#include "module/base/network/CIpData.h"

#include "module/base/network/NetworkTypes.h"
#include "module/base/paramStore/StoreFileOps.h"
#include "module/base/simulator/CBasicData.h"
#include "runtime/log/CLog.h"

namespace {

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

}  // namespace

CIpData::CIpData(CBasicData* basicData, const std::string& basicFolder, const std::string& modelName)
    : m_basicData(basicData) {
    std::string folder = basicFolder;
    if (!modelName.empty()) {
        auto pos = folder.find(modelName);
        if (pos != std::string::npos) {
            folder.erase(pos, modelName.size());
        }
    }
    storefs::createFolders(folder);
    m_saveDirPath = folder;
    m_savePath = folder + "/" + kFileName;
}

bool CIpData::paramToJson(nlohmann::json& value) {
    const tagSNetworkSetting s = m_basicData->GetDeviceNetWork();
    value["network"] = {{"nw_bdhcp", static_cast<unsigned>(s.dhcp)},
                        {"nw_ipAddr", network::toFileNumber(s.ipAddr)},
                        {"nw_mask", network::toFileNumber(s.mask)},
                        {"nw_gateway", network::toFileNumber(s.gateway)},
                        {"nw_port", static_cast<unsigned>(s.port)}};
    return true;
}

bool CIpData::loadParamFromJson(const nlohmann::json& value) {
    if (!value.is_object() || !value.contains("network") || !value["network"].is_object()) {
        return false;
    }
    const auto& n = value["network"];
    tagSNetworkSetting s;
    uint32_t number = 0;
    readNumber(n, "nw_bdhcp", s.dhcp);
    if (readNumber(n, "nw_ipAddr", number)) {
        s.ipAddr = network::fromFileNumber(number);
    }
    if (readNumber(n, "nw_mask", number)) {
        s.mask = network::fromFileNumber(number);
    }
    if (readNumber(n, "nw_gateway", number)) {
        s.gateway = network::fromFileNumber(number);
    }
    readNumber(n, "nw_port", s.port);
    m_basicData->SetDeviceNetwork(s);
    spdlog::debug("LoadNetwork");
    return true;
}
