#pragma once

#include "module/base/paramStore/IBaseStoreParam.h"

// Forwards every overridable operation to the wrapped parameter object (not owned).
class CDecoratorStoreParam : public IBaseStoreParam {
  public:
    CDecoratorStoreParam(IBaseStoreParam* baseParams, const std::string& saveDirPath);

    bool paramToJson(nlohmann::json& value) override;
    bool loadParamFromJson(const nlohmann::json& value) override;
    std::string saveParam() override;
    bool loadParamFromFile(const std::string& path) override;
    bool loadParam() override;

  protected:
    IBaseStoreParam* m_baseParams = nullptr;
};
