#include "module/monitor/CMonitorManager.h"

#include <spdlog/spdlog.h>

#include "core/frame/SFrameWrapper.h"
#include "core/loop/CLibevent.h"
#include "module/deviceMonitor/IMonitorManager.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"

// The monitoring HTTP handlers (device, screen, input-signal, sub-board and timeline monitors and
// the notification centres) come with their features; until then there is no route to register
// and no handler to initialise or load.
CMonitorManager::CMonitorManager() = default;

CMonitorManager::~CMonitorManager() {
    std::lock_guard<std::mutex> lock(m_engineMutex);
    if (m_engine != nullptr) {
        m_engine->monitorSwitchFun(MonitorMessage::tagMonitorSwitch{});
        deleteMonitorManager(m_engine);
        m_engine = nullptr;
    }
}

void CMonitorManager::initMonitorModule() {
    std::lock_guard<std::mutex> lock(m_engineMutex);
    if (m_engine == nullptr) {
        m_engine = createMonitorManager();
    }
    if (m_engine != nullptr) {
        MonitorMessage::tagMonitorSwitch order;
        order.monitorSwitch = true;
        order.enableCaptureDevice = true;
        m_engine->monitorSwitchFun(order);
    }
}

void CMonitorManager::loadParamsFromBackup() {}

void CMonitorManager::registerHttpApi2Server(const HttpRouteAdder&) {}

void CMonitorManager::stopRcvCaputreAndRestart(int delayMs) {
    std::lock_guard<std::mutex> lock(m_engineMutex);
    if (m_engine != nullptr) {
        m_engine->stopRcvCaputreAndRestart(delayMs);
    }
}

void CMonitorManager::pauseRcvCaptureForHost(const tagSInterface& host) {
    if (host.bev != nullptr && CSingleton<CLibevent>::getInstance().isMatchTcpClientSource(
                                   host.bev, EInterfaceSource_TransparentRcv)) {
        return;
    }
    if (CMonitorManager* monitor = CCenterManager::getInstance().getMonitorManager()) {
        monitor->stopRcvCaputreAndRestart(kRcvTrafficPauseMs);
    }
}
