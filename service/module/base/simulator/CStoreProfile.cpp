#include "module/base/simulator/CStoreProfile.h"

#include "module/base/paramStore/StoreFileOps.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "runtime/log/CLog.h"
#include "utils/config/CConfigure.h"

CStoreProfile::CStoreProfile(CDeviceSimulatorHelper* helper)
    : CStoreProfile(helper ? helper->getStoreDir() : std::string(), CDeviceSimulatorHelper::getDeviceType()) {
}

CStoreProfile::CStoreProfile(const std::string& modelFolder, uint8_t modelId) : m_modelId(modelId) {
    m_saveDirPath = modelFolder;
    m_savePath = modelFolder + "/" + kFileName + ".json";
    removeEarlierProfiles();
}

void CStoreProfile::removeEarlierProfiles() {
    // An earlier layout kept the profile directly in the parameter root.
    for (const auto& file : storefs::matchingFiles(CConfigure().getSaveProcessorParamPath(), kFileName)) {
        storefs::removeFile(file);
    }
}

bool CStoreProfile::paramToJson(nlohmann::json& value) {
    value = nlohmann::json::object();
    value["profile"] = {{"fileType", kFileType}, {"processorType", m_modelId}, {"version", kVersion}};
    return true;
}

bool CStoreProfile::loadParamFromJson(const nlohmann::json& value) {
    if (!value.is_object() || !value.contains("profile") || !value["profile"].is_object()) {
        return false;
    }
    const auto& profile = value["profile"];
    int processorType = -1;
    std::string fileType;
    if (profile.contains("processorType") && profile["processorType"].is_number_integer()) {
        processorType = profile["processorType"].get<int>() & 0xFF;
    }
    if (profile.contains("fileType") && profile["fileType"].is_string()) {
        fileType = profile["fileType"].get<std::string>();
    }
    return processorType == m_modelId && fileType == kFileType;
}
