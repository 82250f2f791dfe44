#include "CenterManager.h"

#include "comm/ICommManager.h"
#include "common/ProgramDir.h"
#include "msg/CMsgDealManager.h"
#include "net/PDNetworkInterface.h"
#include "platform/PortOverride.h"
#include "plugin/PDPluginManager.h"

namespace {
constexpr int kHttpPort = 8088;
constexpr const char* kHttpPortVariable = "QRDPD_HTTP_PORT";
}  // namespace

CenterManager::CenterManager() : m_httpSettings(PDHttpSettings::load(dockingProgramDir())) {
    init();
}

void CenterManager::init() {
    m_commManager = createCommManager();
    m_msgDealManager = new CMsgDealManager();
    m_pluginManager = new PDPluginManager();
    m_msgDealManager->setPluginManager(m_pluginManager);
    m_networkInterface = new PDNetworkInterface(m_commManager, m_pluginManager, m_httpSettings);
}

void CenterManager::start() const {
    if (m_commManager != nullptr) {
        m_commManager->startHttpServer(platform::portFromEnvironment(kHttpPortVariable, kHttpPort),
                                       m_httpSettings.bindAddress);
    }
}
