#pragma once

#include "module/base/paramStore/IBaseStoreParam.h"

class CBasicData;

// Persists the eth0 settings of the basic data in "ipConfig.json" in the parameter root, shared
// by every device model.
class CIpData : public IBaseStoreParam {
  public:
    static constexpr const char* kFileName = "ipConfig.json";

    CIpData(CBasicData* basicData, const std::string& basicFolder, const std::string& modelName);

    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;

  private:
    CBasicData* m_basicData;
};
