#pragma once

#include <cstdint>

#include "module/base/paramStore/IBaseStoreParam.h"

class CDeviceSimulatorHelper;

// Marks a stored parameter set as belonging to this device model ("profile.json" in the
// model's folder).
class CStoreProfile : public IBaseStoreParam {
  public:
    static constexpr const char* kFileName = "profile";
    static constexpr const char* kFileType = "paramFile";
    static constexpr const char* kVersion = "1.0";

    explicit CStoreProfile(CDeviceSimulatorHelper* helper);
    // Built over a model folder and a model identifier.
    CStoreProfile(const std::string& modelFolder, uint8_t modelId);

    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;

  private:
    void removeEarlierProfiles();

    uint8_t m_modelId = 0;
};
