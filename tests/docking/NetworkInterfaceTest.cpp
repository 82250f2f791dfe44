// Route registration and the settings page, on a communication object that only records.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "net/PDNetworkInterface.h"
#include "plugin/PDPluginManager.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;

namespace {

class RecordingComm : public ICommManager {
  public:
    void startHttpServer(uint32_t, const std::string&) override {}
    void addHttpApiInterface(HttpReqType type, const std::string& path, HttpApiHandler handler) override {
        routes.emplace_back(type, path);
        handlers[std::to_string(type) + path] = std::move(handler);
    }
    std::string call(HttpReqType type, const std::string& path, int* status = nullptr) {
        httplib::Request req;
        httplib::Response res;
        handlers.at(std::to_string(type) + path)(req, res);
        if (status != nullptr) {
            *status = res.status;
        }
        return res.body;
    }
    std::vector<std::pair<HttpReqType, std::string>> routes;
    std::map<std::string, HttpApiHandler> handlers;
};

}  // namespace

TEST(NetworkInterface, RoutesInOrderAndThePageAsItStandsWithoutPlugins) {
    TempDeviceRoot root;
    ::setenv("QRDPD_PROGRAM_DIR", root.path().c_str(), 1);
    PDPluginManager plugins(root.path() + "/plugins");
    RecordingComm comm;
    PDNetworkInterface net(&comm, &plugins);
    ASSERT_EQ(comm.routes.size(), 3u);
    EXPECT_EQ(comm.routes[0], std::make_pair(HTTP_REQ_GET, std::string("/api/plugins/info")));
    EXPECT_EQ(comm.routes[1], std::make_pair(HTTP_REQ_GET, std::string("/")));
    EXPECT_EQ(comm.routes[2], std::make_pair(HTTP_REQ_GET, std::string("/api/version/info")));

    int status = 0;
    EXPECT_EQ(comm.call(HTTP_REQ_GET, "/", &status), "HTML file not found");
    EXPECT_EQ(status, 404);
    const std::string page = std::string("<html>no markers here</html>") + '\0' + "after the zero";
    fs::create_directories(root.path() + "/mount-origin");
    std::ofstream(root.path() + "/mount-origin/qrdpdsettings.html", std::ios::binary) << page;
    EXPECT_EQ(comm.call(HTTP_REQ_GET, "/", &status), "<html>no markers here</html>");
    EXPECT_NE(status, 404);

    RecordingComm none;
    PDNetworkInterface missing(&none, nullptr);
    EXPECT_TRUE(none.routes.empty());
    ::unsetenv("QRDPD_PROGRAM_DIR");
}
