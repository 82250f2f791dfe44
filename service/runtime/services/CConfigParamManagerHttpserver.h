#pragma once

#include <memory>
#include <mutex>

class CConfigParamManager;

namespace httplib {
class Server;
}

// The place of an HTTP front of the debug configuration. It registers no route and starts no
// server; the service's HTTP server on port 8080 belongs to the main loop.
class CConfigParamManagerHttpserver {
  public:
    explicit CConfigParamManagerHttpserver(CConfigParamManager* manager);
    ~CConfigParamManagerHttpserver();

  private:
    std::mutex m_mutex;
    // Would own the server (its deleter travels with it); never filled.
    std::shared_ptr<httplib::Server> m_server;
    CConfigParamManager* m_manager;
};
