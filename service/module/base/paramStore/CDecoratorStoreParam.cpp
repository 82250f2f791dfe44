#include "module/base/paramStore/CDecoratorStoreParam.h"

CDecoratorStoreParam::CDecoratorStoreParam(IBaseStoreParam* baseParams, const std::string& saveDirPath)
    : IBaseStoreParam(saveDirPath, baseParams ? baseParams->getStorePath() : std::string()),
      m_baseParams(baseParams) {}

bool CDecoratorStoreParam::paramToJson(nlohmann::json& value) {
    return m_baseParams && m_baseParams->paramToJson(value);
}

bool CDecoratorStoreParam::loadParamFromJson(const nlohmann::json& value) {
    return m_baseParams && m_baseParams->loadParamFromJson(value);
}

std::string CDecoratorStoreParam::saveParam() {
    return m_baseParams ? m_baseParams->saveParam() : std::string();
}

bool CDecoratorStoreParam::loadParamFromFile(const std::string& path) {
    return m_baseParams && m_baseParams->loadParamFromFile(path);
}

bool CDecoratorStoreParam::loadParam() {
    return m_baseParams && m_baseParams->loadParam();
}
