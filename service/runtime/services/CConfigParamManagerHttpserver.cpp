#include "runtime/services/CConfigParamManagerHttpserver.h"

CConfigParamManagerHttpserver::CConfigParamManagerHttpserver(CConfigParamManager* manager)
    : m_manager(manager) {}

CConfigParamManagerHttpserver::~CConfigParamManagerHttpserver() = default;
