#include "module/monitor/CCommManager.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

CCommManager::CCommManager() : m_http(std::make_unique<httplib::Server>()) {}

CCommManager::~CCommManager() {
    stopHttpServer();
}

void CCommManager::startWSServer() {
    // Without a communication object no WebSocket server can be started.
    if (m_commManager == nullptr) {
        return;
    }
}

void CCommManager::addHttpRoute(int method, const std::string& route, HttpHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto wrapped = [route, handler = std::move(handler)](const httplib::Request& req,
                                                         httplib::Response& res) {
        // A handler that throws answers 500; the server thread goes on.
        try {
            handler(req, res);
        } catch (const std::exception& e) {
            spdlog::error("HTTP route {} failed: {}", route, e.what());
            res.status = 500;
        }
    };
    if (method == kHttpPost) {
        m_http->Post(route, wrapped);
    } else {
        m_http->Get(route, wrapped);
    }
}

bool CCommManager::startHttpServer(uint16_t port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_httpThread.joinable()) {
        return true;
    }
    if (!m_http->bind_to_port("0.0.0.0", port)) {
        spdlog::error("CommManager::startHttpServer: port {} cannot be bound", port);
        return false;
    }
    m_httpThread = std::thread([server = m_http.get()] { server->listen_after_bind(); });
    spdlog::info("CommManager::startHttpServer port {}", port);
    return true;
}

void CCommManager::stopHttpServer() {
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_httpThread.joinable()) {
            return;
        }
        m_http->stop();
        t = std::move(m_httpThread);
    }
    t.join();
}

bool CCommManager::httpServerRunning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_httpThread.joinable() && m_http->is_running();
}
