#pragma once

#include <functional>
#include <string>

#include "selfCheck/ISelfCheckManager.h"
#include "selfCheck/SelfCheckMessage.h"

class CCenterManager;
class CVoltageMonitor;

// Connects the factory self-check engine to the service: owns the engine, publishes its HTTP
// routes and answers its voltage query from the voltage monitor.
class CSelfCheckManager {
  public:
    // Adds one route to the service's HTTP server: method 0 GET, 1 POST.
    using HttpRouteAdder =
        std::function<void(int method, const std::string& route, ISelfCheckManager::HttpHandler)>;
    // The device's voltage monitor, or none.
    using VoltageMonitorSource = std::function<CVoltageMonitor*()>;

    explicit CSelfCheckManager(CCenterManager* center);
    ~CSelfCheckManager();
    CSelfCheckManager(const CSelfCheckManager&) = delete;
    CSelfCheckManager& operator=(const CSelfCheckManager&) = delete;

    void initSelfCheckModule();
    void subscribeMsg();
    void checkVoltageInfo(SelfCheckMessage::tagSelfCheckVoltageInfo& info);
    // Without an adder (no communication object) the routes are only logged.
    void registerHttpApi2Server(const HttpRouteAdder& adder = nullptr);

    void setVoltageMonitorSource(VoltageMonitorSource source) { m_voltageMonitorSource = std::move(source); }

    // The voltage report: compact JSON of the monitor's table (or of its absence).
    static std::string buildVoltageReport(const CVoltageMonitor* monitor);

  private:
    ISelfCheckManager* m_engine;
    CCenterManager* m_center;
    VoltageMonitorSource m_voltageMonitorSource;
    bool m_subscribed = false;
    std::string m_voltageTopic;
};
