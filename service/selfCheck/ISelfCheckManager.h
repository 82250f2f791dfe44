#pragma once

#include <functional>
#include <map>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

// The factory self-check engine as its creator sees it.
class ISelfCheckManager {
  public:
    using HttpHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
    using HttpRoutes = std::map<std::string, HttpHandler>;

    virtual ~ISelfCheckManager() = default;
    virtual void getHttpApiGetInterfaces(HttpRoutes& routes) = 0;
    virtual void getHttpApiPostInterfaces(HttpRoutes& routes) = 0;
};

// Until the engine's check pipelines exist, the engine offers no routes of its own.
class CSelfCheckEngineStandIn : public ISelfCheckManager {
  public:
    void getHttpApiGetInterfaces(HttpRoutes& routes) override {}
    void getHttpApiPostInterfaces(HttpRoutes& routes) override {}
};

inline ISelfCheckManager* createSelfCheckManager() {
    return new CSelfCheckEngineStandIn();
}

inline void destroySelfCheckManager(ISelfCheckManager* engine) {
    delete engine;
}
