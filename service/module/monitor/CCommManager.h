#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CommManager;

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The service's front of the communication object (HTTP routes, WebSocket server, e-mail).
// The communication object comes with the communication library; until then there is none, and
// the front serves the HTTP routes of the service's managers itself, on the port 8080 server that
// the main loop starts.
class CCommManager {
  public:
    static constexpr int kWebSocketPort = 8082;
    static constexpr uint16_t kHttpPort = 8080;
    static constexpr int kHttpGet = 0;
    static constexpr int kHttpPost = 1;
    using HttpHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

    CCommManager();
    ~CCommManager();
    CCommManager(const CCommManager&) = delete;
    CCommManager& operator=(const CCommManager&) = delete;

    // The communication object, or null.
    CommManager* getICommManager() const { return m_commManager; }
    // Starts the WebSocket server on 8082 when there is a communication object.
    void startWSServer();

    // Adds one route (method 0 GET, 1 POST) to the HTTP server.
    void addHttpRoute(int method, const std::string& route, HttpHandler handler);
    // Starts serving on the port in a thread of its own; false when the port cannot be bound.
    bool startHttpServer(uint16_t port);
    void stopHttpServer();
    bool httpServerRunning() const;

  private:
    CommManager* m_commManager = nullptr;
    mutable std::mutex m_mutex;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_httpThread;
};
