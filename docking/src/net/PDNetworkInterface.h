#pragma once

#include <string>

#include "comm/ICommManager.h"

class PDPluginManager;

// Optional protections of port 8088, read from "<program folder>/QRDPlatformDocking.json":
// "httpBindAddress" (default every interface) and "httpAccessToken" (default none: no check).
struct PDHttpSettings {
    std::string bindAddress = "0.0.0.0";
    std::string accessToken;

    static PDHttpSettings load(const std::string& programDir);
};

// Puts the plug-ins' routes, the settings page "/" and "/api/version/info" on the server.
class PDNetworkInterface {
  public:
    PDNetworkInterface(ICommManager* comm, PDPluginManager* plugins, PDHttpSettings settings = {});

    void rgHttpApi2HttpServer();
    void HttpHtml(const httplib::Request& req, httplib::Response& res);
    void getVersionInfo(const httplib::Request& req, httplib::Response& res);

  private:
    // With an access token set, a request must carry "Authorization: Bearer <token>".
    HttpApiHandler guarded(HttpApiHandler handler) const;

    ICommManager* m_comm = nullptr;
    PDPluginManager* m_plugins = nullptr;
    PDHttpSettings m_settings;
};
