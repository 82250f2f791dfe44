// The real QRDPlatformDocking program started with test plug-ins and driven over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "QRDPDMessage.pb.h"
#include "support/RunningTool.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;
using namespace QRDPDMsgProtobuf;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Decodes bytes with protoc, the schema's own reader.
std::string protocDecode(const std::string& message, const std::string& bytes, const std::string& folder) {
    auto input = folder + "/decode.bin";
    std::ofstream(input, std::ios::binary) << bytes;
    auto command = "protoc --decode=QRDPDMsgProtobuf." + message + " -I " + PROTO_DIR +
                   " QRDPDMessage.proto < " + input + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0) {
            out.append(buffer, n);
        }
        pclose(p);
    }
    return out;
}

// One daemon: its own device root, program folder (plugins/ with the given plug-ins, optionally
// the settings page) and port.
class Daemon {
  public:
    Daemon(std::vector<std::string> plugins, bool withPage, const std::string& config,
           uint16_t servicePort = 0, std::vector<std::string> extraEnv = {},
           const std::string& settings = {}) {
        programDir = root.path() + "/program";
        fs::create_directories(programDir + "/plugins");
        ::chmod(programDir.c_str(), 0755);
        ::chmod((programDir + "/plugins").c_str(), 0755);
        for (const auto& p : plugins) {
            fs::copy_file(p, programDir + "/plugins/" + fs::path(p).filename().string());
            ::chmod((programDir + "/plugins/" + fs::path(p).filename().string()).c_str(), 0755);
        }
        if (withPage) {
            fs::create_directories(programDir + "/mount-origin");
            std::ofstream(programDir + "/mount-origin/qrdpdsettings.html")
                << "<html><div class=\"tabs\">|<div class=\"tabs\">|<!-- DivCloudPlatform -->|"
                   "//<ScriptCloudPlatform>|</html>";
        }
        if (!config.empty()) {
            root.writeFile("/data/local/videoProcessor/defaultConfig.json", config);
        }
        if (!settings.empty()) {
            std::ofstream(programDir + "/QRDPlatformDocking.json") << settings;
        }
        port = servicetest::freePort(SOCK_STREAM);
        std::vector<std::string> env{"DEVICE_ROOT=" + root.path(), "DEVICE_EMULATED=1",
                                     "QRDPD_HTTP_PORT=" + std::to_string(port),
                                     "QRDPD_PROGRAM_DIR=" + programDir};
        if (servicePort != 0) {
            env.push_back("QRDPD_SERVICE_HTTP_PORT=" + std::to_string(servicePort));
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        tool = std::make_unique<RunningTool>(QRDPD_BINARY, env, root.path() + "/console.txt");
        started = RunningTool::eventually([this] { return servicetest::tcpPortOpen(port); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(30, 0);
    }

    // The record's data after a synchronous publish through the probe.
    std::string probe(int type, const std::string& body) {
        auto res =
            client->Post(("/probe?type=" + std::to_string(type)).c_str(), body, "application/octet-stream");
        return res ? res->body : std::string("<no answer>");
    }

    std::string log() const { return readFile(root("/data/local/tmp/QRDPlatformDocking.log")); }

    TempDeviceRoot root;
    std::string programDir;
    uint16_t port = 0;
    bool started = false;
    std::unique_ptr<RunningTool> tool;
    std::unique_ptr<httplib::Client> client;
};

// A stand-in for the device service's monitoring routes.
class StubService {
  public:
    StubService() {
        server.Post("/monitor/getScreenMonitorInfos", [this](const httplib::Request& req,
                                                             httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                screenBodies.push_back(req.body);
            }
            res.set_content(
                R"({"data":{"screenGroupList":[{"screenInfo":{"screenGroupID":3,"screenRecvCardMonitor":{"netPortList":[)"
                R"({"portMark":{"boardId":2,"boardIndex":1,"interfaceId":4,"boardType":"RJ45","interfaceType":"NET"},)"
                R"("area":{"x":0,"y":0,"width":256,"height":128},"recvCardList":[{"recvIndex":0,"model":7,)"
                R"("majorVersion":1,"minorVersion":2,"area":{"x":0,"y":0,"width":128,"height":128},)"
                R"("monitor":{"runTime":60,"voltageInfo":{"voltage":5},"temperatureInfo":{"temperature":36.5},)"
                R"("fanInfo":{"isFan1On":true,"fan1Speed":1500},"packetsInfo":{"networkPackets":"100","errorPackets":"1"},)"
                R"("connectionInfo":{"disconnect":false}}}]}]}}}]}})",
                "application/json");
        });
        server.Get("/monitor/getDeviceMonitorInfos", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                R"({"data":{"deviceMonitor":{"coreComponentsMonitor":{)"
                R"("cpuUsage":{"currentUsage":37},"memoryUsage":{"currentUsage":50.5,"memoryTotal":2048,)"
                R"("memoryAvailable":1024},"storageUsage":{"currentUsage":25,"storageTotalSize":400,)"
                R"("usedStorageSize":100},"deviceTemperature":{"temperature":41.5}}}}})",
                "application/json");
        });
        server.set_keep_alive_max_count(1);
        port = static_cast<uint16_t>(server.bind_to_any_port("127.0.0.1"));
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~StubService() {
        server.stop();
        thread.join();
    }
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(mutex);
        return screenBodies;
    }

    httplib::Server server;
    uint16_t port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<std::string> screenBodies;
};

}  // namespace

TEST(DockingDaemon, WithoutPluginsServesVersionListAndNoPageAndCreatesTheConfiguration) {
    Daemon d({}, false, "");
    ASSERT_TRUE(d.started);
    auto version = d.client->Get("/api/version/info?x=1");
    ASSERT_TRUE(version);
    EXPECT_EQ(
        version->body,
        R"({"code":20000,"message":"ok","data":{"version":"1.0.0","commit_hash":"e5d1234","build_time":"2026-01-12 20:07:41"}})");
    auto post = d.client->Post("/api/version/info", "{}", "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 404);
    auto list = d.client->Get("/api/plugins/info");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, R"({"code":20000,"message":"ok","data":{"plugins":[]}})");
    auto page = d.client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
    EXPECT_EQ(page->body, "HTML file not found");
    EXPECT_EQ(d.root.readFile("/data/local/videoProcessor/defaultConfig.json"), R"({"deviceId":35})");
}

TEST(DockingDaemon, PluginsAddRoutesFragmentsAndLogLinesAndTheLaterOneWinsASharedPath) {
    Daemon d({PROBE_PLUGIN, PROBE2_PLUGIN}, true, R"({"deviceId":35})");
    ASSERT_TRUE(d.started);
    auto list = d.client->Get("/api/plugins/info");
    ASSERT_TRUE(list);
    // Load order is the folder's walk order; the list shows it.
    auto first = list->body.find("\"name\":\"probe\"");
    auto second = list->body.find("\"name\":\"probe2\"");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    std::string later = first < second ? "probe2" : "probe";
    std::string earlier = first < second ? "probe" : "probe2";
    EXPECT_NE(list->body.find(R"("version":"0.1","description":"test probe","status_api":"/probe/pushes")"),
              std::string::npos);
    auto shared = d.client->Get("/shared");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->body, later);
    // The host's own GET routes win over the plug-ins'; a POST "/" stays the plug-in's.
    auto rootPost = d.client->Post("/", "x", "text/plain");
    ASSERT_TRUE(rootPost);
    EXPECT_EQ(rootPost->body, "probe post");

    auto page = d.client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
    std::string tabs = "\r\n<button>" + earlier + "</button>\r\n<button>" + later + "</button>";
    std::string divs = "\r\n<div id=\"" + earlier + "\"></div>\r\n<div id=\"" + later + "\"></div>";
    std::string scripts = "\r\nvar " + earlier + " = 1;\r\nvar " + later + " = 1;";
    EXPECT_EQ(page->body, "<html><div class=\"tabs\">" + tabs +
                              "|<div class=\"tabs\">|<!-- DivCloudPlatform -->" + divs +
                              "|//<ScriptCloudPlatform>" + scripts + "|</html>");

    EXPECT_TRUE(RunningTool::eventually(
        [&] { return d.log().find("[plugin_main:42:run] x=5") != std::string::npos; }));
}

TEST(DockingDaemon, RequestsThroughTheProbeWithoutADevice) {
    Daemon d({PROBE_PLUGIN}, false, R"({"deviceId":35})");
    ASSERT_TRUE(d.started);
    BrightnessRequest request;
    request.mutable_input_msg()->set_og_id(0);
    request.mutable_input_msg()->set_brightness(50);
    auto answer = d.probe(QRDPD_MSG_BRIGHTNESS, request.SerializeAsString());
    auto text = protocDecode("BrightnessRequest", answer, d.root.path());
    EXPECT_NE(text.find("output_msg {\n  code: 20201\n  message: \"Screen group not found\"\n}"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("brightness: 50"), std::string::npos) << text;

    // Types nobody serves, a request without an answer part and bytes that are no request come back
    // as sent.
    const std::string garbage("\xff\xff\xff\x07", 4);
    const struct {
        int type;
        std::string body;
    } unchanged[] = {{0, request.SerializeAsString()},
                     {1006, request.SerializeAsString()},
                     {2003, request.SerializeAsString()},
                     {QRDPD_MSG_RESET_RECEIVEERRORRATE, "\x0a\x02\x08\x03"},
                     {QRDPD_MSG_BRIGHTNESS, garbage}};
    for (const auto& c : unchanged) {
        EXPECT_EQ(d.probe(c.type, c.body), c.body) << "type " << c.type;
    }
}

TEST(DockingDaemon, RebootAndShutdownRunTheRebootToolOnOtherModels) {
    Daemon d({PROBE_PLUGIN}, false, R"({"deviceId":38})");
    ASSERT_TRUE(d.started);
    EXPECT_EQ(d.probe(QRDPD_MSG_REBOOT, ""), "");
    auto commands = [&] { return d.root.readFile("/emulated/commands.log"); };
    EXPECT_TRUE(RunningTool::eventually([&] {
        return commands().find(R"(["/system/bin/reboot"])") != std::string::npos;
    })) << commands();
    EXPECT_EQ(d.probe(QRDPD_MSG_SHUTDOWN, ""), "");
    EXPECT_TRUE(RunningTool::eventually([&] {
        return commands().find(R"(["/system/bin/reboot","-p"])") != std::string::npos;
    })) << commands();
    EXPECT_NE(d.log().find("reboot thread: timeout reached, now reboot"), std::string::npos);
}

TEST(DockingDaemon, MonitorAndReceiverQueriesAskTheDeviceServiceOnModel35) {
    StubService service;
    Daemon d({PROBE_PLUGIN}, false, R"({"deviceId":35})", service.port);
    ASSERT_TRUE(d.started);

    auto monitor =
        protocDecode("GetMonitorDeviceRequest", d.probe(QRDPD_MSG_GET_MONITOR_DEVICE, ""), d.root.path());
    for (const char* expected :
         {"code: 20000", "message: \"Success\"", "temperature: 41.5",
          "memory {\n    total: 2048\n    used: 1024\n    usage: 50.5\n  }", "cpu {\n    usage: 37\n  }",
          "disk {\n    total: 400\n    used: 100\n    usage: 25\n  }"}) {
        EXPECT_NE(monitor.find(expected), std::string::npos) << expected << "\n" << monitor;
    }

    GetReceiverInfoRequest request;
    request.mutable_input_msg()->set_og_id(3);
    GetReceiverInfoRequest answer;
    ASSERT_TRUE(answer.ParseFromString(d.probe(QRDPD_MSG_GET_OG_RECEIVER_INFO, request.SerializeAsString())));
    ASSERT_EQ(service.bodies().size(), 1u);
    EXPECT_EQ(service.bodies()[0], R"({"data":{"screenGroupID":3}})");
    ASSERT_EQ(answer.output_msg().port_info_size(), 1);
    const auto& port = answer.output_msg().port_info(0);
    EXPECT_EQ(port.port_mark().board_type(), "RJ45");
    EXPECT_EQ(port.area().width(), 256);
    ASSERT_EQ(port.rcv_card_info_size(), 1);
    EXPECT_EQ(port.rcv_card_info(0).port_index(), 4);
    EXPECT_FLOAT_EQ(port.rcv_card_info(0).rcv_voltage(), 5.0f);
    EXPECT_EQ(port.rcv_card_info(0).monitor_borad_fun1_speed(), 1500u);
    EXPECT_EQ(port.rcv_card_info(0).error_pack_count(), "1");
}

TEST(DockingDaemon, APluginThatDoesNotStartIsReleasedAndTheOthersServe) {
    Daemon d({PROBE_PLUGIN, PROBE2_PLUGIN}, false, R"({"deviceId":35})", 0, {"PROBE_FAIL_INIT=probe2"});
    ASSERT_TRUE(d.started);
    auto list = d.client->Get("/api/plugins/info");
    ASSERT_TRUE(list);
    EXPECT_NE(list->body.find("\"name\":\"probe\""), std::string::npos);
    EXPECT_EQ(list->body.find("probe2"), std::string::npos);
    auto shared = d.client->Get("/shared");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->body, "probe");
    EXPECT_TRUE(RunningTool::eventually(
        [&] { return d.log().find("plugin_probe2.so init failed!") != std::string::npos; }));
}

TEST(DockingDaemon, AnAccessTokenSettingGuardsEveryRoute) {
    Daemon d({PROBE_PLUGIN}, false, R"({"deviceId":35})", 0, {},
             R"({"httpAccessToken":"s3cret","httpBindAddress":"127.0.0.1"})");
    ASSERT_TRUE(d.started);
    for (const char* path : {"/api/version/info", "/api/plugins/info", "/probe/pushes"}) {
        auto refused = d.client->Get(path);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401) << path;
        auto wrong = d.client->Get(path, {{"Authorization", "Bearer s3cre"}});
        ASSERT_TRUE(wrong);
        EXPECT_EQ(wrong->status, 401) << path;
        auto allowed = d.client->Get(path, {{"Authorization", "Bearer s3cret"}});
        ASSERT_TRUE(allowed);
        EXPECT_EQ(allowed->status, 200) << path;
    }
}

TEST(DockingDaemon, WithADeviceLibraryRequestsReachItAndItsPushesReachThePlugins) {
    Daemon d({PROBE_PLUGIN}, false, R"({"deviceId":35})", 0,
             {std::string("LD_LIBRARY_PATH=") + FAKE_QRD_DIR});
    ASSERT_TRUE(d.started);
    fs::create_directories(d.root("/fake-qrd"));
    auto calls = [&] { return d.root.readFile("/fake-qrd/calls.log"); };
    EXPECT_NE(calls().find("detectOne 4"), std::string::npos) << calls();

    BrightnessRequest request;
    request.mutable_input_msg()->set_og_id(0);
    request.mutable_input_msg()->set_brightness(50);
    auto text = protocDecode("BrightnessRequest", d.probe(QRDPD_MSG_BRIGHTNESS, request.SerializeAsString()),
                             d.root.path());
    EXPECT_NE(text.find("output_msg {\n  code: 20000\n  message: \"Success\"\n}"), std::string::npos) << text;
    EXPECT_NE(calls().find("bright device 0 count 1 group 0 value 5000\nsave device 0 count 1\n"),
              std::string::npos)
        << calls();

    std::ofstream(d.root("/fake-qrd/updates")) << "20 2 0.2 0\n20 2 0.6 0\n20 2 1.0 0\n20 2 1.0 0\n"
                                                  "10000 6 0.1 0\n10000 6 1.0 0\n0 0 0 1\n";
    auto pushes = [&] {
        auto res = d.client->Get("/probe/pushes");
        return res ? res->body : std::string();
    };
    EXPECT_TRUE(RunningTool::eventually([&] { return pushes() == "2000\n2001\n2003\n"; })) << pushes();
    auto log = d.log();
    EXPECT_NE(log.find("SDK boot completed"), std::string::npos);
    EXPECT_NE(log.find("QRDDevice functions missing"), std::string::npos);
}
