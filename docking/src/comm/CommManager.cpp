#include <httplib.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "ICommManager.h"

namespace {

class CHttpServerThread {
  public:
    ~CHttpServerThread() { stop(); }

    void addRoute(HttpReqType type, const std::string& path, HttpApiHandler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        (type == HTTP_REQ_POST ? m_post : m_get)[path] = std::move(handler);
    }

    void start(uint32_t port, const std::string& bindAddress) {
        stop();
        auto server = std::make_unique<httplib::Server>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [path, handler] : m_get) {
                server->Get(path, handler);
            }
            for (const auto& [path, handler] : m_post) {
                server->Post(path, handler);
            }
        }
        std::string host = bindAddress.empty() ? "0.0.0.0" : bindAddress;
        if (!server->bind_to_port(host, static_cast<int>(port))) {
            spdlog::error("HTTP server cannot listen on {}:{}", host, port);
            return;
        }
        m_server = std::move(server);
        m_thread = std::thread([s = m_server.get()] { s->listen_after_bind(); });
    }

    void stop() {
        if (m_server) {
            m_server->stop();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_server.reset();
    }

  private:
    std::mutex m_mutex;
    std::map<std::string, HttpApiHandler> m_get;
    std::map<std::string, HttpApiHandler> m_post;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};

class CHttpCommManager : public ICommManager {
  public:
    void startHttpServer(uint32_t port, const std::string& bindAddress) override {
        if (m_http) {
            m_http->start(port, bindAddress);
        }
    }
    void addHttpApiInterface(HttpReqType type, const std::string& path, HttpApiHandler handler) override {
        if (m_http) {
            m_http->addRoute(type, path, std::move(handler));
        }
    }

  private:
    std::unique_ptr<CHttpServerThread> m_http = std::make_unique<CHttpServerThread>();
};

}  // namespace

ICommManager* createCommManager() {
    return new CHttpCommManager();
}
