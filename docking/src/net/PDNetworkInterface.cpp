#include "PDNetworkInterface.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "common/ProgramDir.h"
#include "plugin/PDPluginManager.h"

namespace {
constexpr const char* kSettingsPage = "/mount-origin/qrdpdsettings.html";
constexpr const char* kSettingsFile = "/QRDPlatformDocking.json";
constexpr const char* kTabMarker = "<div class=\"tabs\">";
constexpr const char* kDivMarker = "<!-- DivCloudPlatform -->";
constexpr const char* kScriptMarker = "//<ScriptCloudPlatform>";
constexpr const char* kBearerPrefix = "Bearer ";
constexpr int kNotFound = 404;
constexpr int kUnauthorized = 401;

#ifndef QRDPD_VERSION
#define QRDPD_VERSION "1.0.0"
#endif
#ifndef QRDPD_COMMIT_HASH
#define QRDPD_COMMIT_HASH "e5d1234"
#endif
#ifndef QRDPD_BUILD_TIME
#define QRDPD_BUILD_TIME "2026-01-12 20:07:41"
#endif

void insertAfter(std::string& page, const std::string& marker, const std::string& fragments) {
    if (fragments.empty()) {
        return;
    }
    auto at = page.find(marker);
    if (at != std::string::npos) {
        page.insert(at + marker.size(), fragments);
    }
}

}  // namespace

PDHttpSettings PDHttpSettings::load(const std::string& programDir) {
    PDHttpSettings settings;
    std::ifstream in(programDir + kSettingsFile);
    if (!in) {
        return settings;
    }
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) {
        spdlog::warn("{} is not a JSON object; HTTP settings left at their defaults",
                     programDir + kSettingsFile);
        return settings;
    }
    if (auto it = doc.find("httpBindAddress"); it != doc.end() && it->is_string()) {
        settings.bindAddress = it->get<std::string>();
    }
    if (auto it = doc.find("httpAccessToken"); it != doc.end() && it->is_string()) {
        settings.accessToken = it->get<std::string>();
    }
    return settings;
}

PDNetworkInterface::PDNetworkInterface(ICommManager* comm, PDPluginManager* plugins, PDHttpSettings settings)
    : m_comm(comm), m_plugins(plugins), m_settings(std::move(settings)) {
    rgHttpApi2HttpServer();
}

HttpApiHandler PDNetworkInterface::guarded(HttpApiHandler handler) const {
    if (m_settings.accessToken.empty()) {
        return handler;
    }
    std::string expected = kBearerPrefix + m_settings.accessToken;
    return [handler = std::move(handler), expected](const httplib::Request& req, httplib::Response& res) {
        const auto& given = req.get_header_value("Authorization");
        bool ok = given.size() == expected.size() &&
                  CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
        if (!ok) {
            res.status = kUnauthorized;
            res.set_content("Unauthorized", "text/plain");
            return;
        }
        handler(req, res);
    };
}

void PDNetworkInterface::rgHttpApi2HttpServer() {
    if (m_comm == nullptr || m_plugins == nullptr) {
        return;
    }
    PDRouteTable get, post;
    m_plugins->getCloudPluginsApiAllHandler(get, post);
    for (auto& [path, handler] : get) {
        m_comm->addHttpApiInterface(HTTP_REQ_GET, path, guarded(handler));
    }
    for (auto& [path, handler] : post) {
        m_comm->addHttpApiInterface(HTTP_REQ_POST, path, guarded(handler));
    }
    m_comm->addHttpApiInterface(
        HTTP_REQ_GET, "/",
        guarded([this](const httplib::Request& q, httplib::Response& r) { HttpHtml(q, r); }));
    m_comm->addHttpApiInterface(
        HTTP_REQ_GET, "/api/version/info",
        guarded([this](const httplib::Request& q, httplib::Response& r) { getVersionInfo(q, r); }));
}

void PDNetworkInterface::HttpHtml(const httplib::Request&, httplib::Response& res) {
    std::string path = dockingProgramDir() + kSettingsPage;
    std::printf("indexHtml:%s\n", path.c_str());
    std::fflush(stdout);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        res.status = kNotFound;
        res.set_content("HTML file not found", "text/plain");
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string page = buffer.str();
    if (m_plugins != nullptr) {
        std::string tab, div, script;
        m_plugins->getCloudPluginsHtmlDivAndScript(tab, div, script);
        insertAfter(page, kTabMarker, tab);
        insertAfter(page, kDivMarker, div);
        insertAfter(page, kScriptMarker, script);
    }
    page.resize(std::strlen(page.c_str()));
    res.set_content(page, "text/html");
}

void PDNetworkInterface::getVersionInfo(const httplib::Request&, httplib::Response& res) {
    nlohmann::ordered_json answer = {
        {"code", 20000},
        {"message", "ok"},
        {"data",
         {{"version", QRDPD_VERSION}, {"commit_hash", QRDPD_COMMIT_HASH}, {"build_time", QRDPD_BUILD_TIME}}}};
    res.set_content(answer.dump(), "application/json");
}
