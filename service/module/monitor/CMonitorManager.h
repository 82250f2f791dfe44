#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

class IMonitorManager;
struct tagSInterface;

// The service's monitoring manager: owns the health engine once the module is started and the
// monitoring HTTP handlers, and registers their routes on the service's HTTP server.
class CMonitorManager {
  public:
    using HttpHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Adds one route to the service's HTTP server: method 0 GET, 1 POST.
    using HttpRouteAdder = std::function<void(int method, const std::string& route, HttpHandler)>;

    CMonitorManager();
    ~CMonitorManager();
    CMonitorManager(const CMonitorManager&) = delete;
    CMonitorManager& operator=(const CMonitorManager&) = delete;

    // Creates the health engine and switches it on (device sampling only); then initialises the
    // handlers.
    void initMonitorModule();
    // Loads the settings of the handlers that keep parameter files.
    void loadParamsFromBackup();
    // Without an adder (no communication object) the routes are only logged.
    void registerHttpApi2Server(const HttpRouteAdder& adder = nullptr);
    // Forwards to the engine; nothing while there is none.
    void stopRcvCaputreAndRestart(int delayMs);

    // Receiving-card traffic for or from a host pauses the engine's own receiving-card reading,
    // unless that host is the receiving-card client (which reads the cards itself).
    static constexpr int kRcvTrafficPauseMs = 6000;
    static void pauseRcvCaptureForHost(const tagSInterface& host);

  private:
    std::mutex m_engineMutex;
    IMonitorManager* m_engine = nullptr;
};
