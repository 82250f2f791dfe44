#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

enum HttpReqType : int32_t {
    HTTP_REQ_GET = 0,
    HTTP_REQ_POST = 1,
};

using HttpApiHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// The communication object: HTTP server on its own thread. Routes added before the server starts
// are served from the moment it listens.
// \todo The device service's communication library (WebSocket server, raw-packet socket, mail)
// takes this place once it exists; the daemon needs only its HTTP server.
class ICommManager {
  public:
    virtual ~ICommManager() = default;
    // (Re)starts the server thread on the port; returns at once. An empty bind address listens on
    // every interface.
    virtual void startHttpServer(uint32_t port, const std::string& bindAddress = "0.0.0.0") = 0;
    // A later registration of the same method and path replaces the earlier handler.
    virtual void addHttpApiInterface(HttpReqType type, const std::string& path, HttpApiHandler handler) = 0;
};

ICommManager* createCommManager();
