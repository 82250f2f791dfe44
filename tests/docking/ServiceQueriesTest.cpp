// Receiver and monitor answers built from the device service's monitoring routes (a stub here).
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "other/FunctionByOther.h"
#include "support/RunningService.h"
#include "support/TempDeviceRoot.h"

using namespace QRDPDMsgProtobuf;

namespace {

class ServiceQueries : public ::testing::Test {
  protected:
    void SetUp() override {
        server.Post("/monitor/getScreenMonitorInfos",
                    [this](const httplib::Request&, httplib::Response& res) {
                        std::lock_guard<std::mutex> lock(mutex);
                        res.set_content(R"({"data":{"screenGroupList":[{"screenInfo":{"screenGroupID":1,)"
                                        R"("screenRecvCardMonitor":{"netPortList":)" +
                                            ports + "}}}]}}",
                                        "application/json");
                    });
        server.Get("/monitor/getDeviceMonitorInfos", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            res.set_content(R"({"data":{"deviceMonitor":{"coreComponentsMonitor":)" + core + "}}}",
                            "application/json");
        });
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        ::setenv("QRDPD_SERVICE_HTTP_PORT", std::to_string(port).c_str(), 1);
        root.writeFile("/data/local/videoProcessor/defaultConfig.json", R"({"deviceId":35})");
    }
    void TearDown() override {
        server.stop();
        thread.join();
        ::unsetenv("QRDPD_SERVICE_HTTP_PORT");
    }

    GetReceiverInfoRequest::OutputMsg receivers(const std::string& netPortList,
                                                GetReceiverInfoRequest request = {}) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ports = netPortList;
        }
        request.mutable_input_msg()->set_og_id(1);
        std::string data = request.SerializeAsString();
        family.getReceiverInfo(data);
        GetReceiverInfoRequest answer;
        EXPECT_TRUE(answer.ParseFromString(data));
        return answer.output_msg();
    }

    TempDeviceRoot root;
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::string ports = "[]";
    std::string core = "{}";
    FunctionByOther family;
};

const char* kCard =
    R"({"recvIndex":2,"model":9,"majorVersion":3,"minorVersion":4,"area":{"x":1,"y":2,"width":3,"height":4}})";

}  // namespace

TEST_F(ServiceQueries, PortsAndCardsFollowTheAnswersShape) {
    EXPECT_EQ(receivers("[]").port_info_size(), 0);
    auto out = receivers(std::string("[") +
                         R"({"recvCardList":[]},)"         // no entry
                         R"({"portMark":{"boardId":1}},)"  // no list: no entry
                         R"({"recvCardList":[)" +
                         kCard +
                         R"(]},)"  // empty entry
                         R"({"recvCardList":[)" +
                         kCard +
                         R"(],"portMark":{"interfaceId":6}},)"  // mark only
                         R"({"recvCardList":[)" +
                         kCard +
                         R"(,{"monitor":{"connectionInfo":{"disconnect":true}}},)"
                         R"({"recvIndex":5,"monitor":{"connectionInfo":{"disconnect":"true"},"runTime":7,)"
                         R"("fanInfo":{"isFan1On":"yes"},"voltageInfo":{"voltage":5}}}],)"
                         R"("portMark":{"interfaceId":6,"boardType":"RJ45"},"area":{"width":640}})"
                         "]");
    ASSERT_EQ(out.port_info_size(), 3);
    EXPECT_FALSE(out.port_info(0).has_port_mark());
    EXPECT_TRUE(out.port_info(1).has_port_mark());
    EXPECT_FALSE(out.port_info(1).has_area());
    EXPECT_EQ(out.port_info(1).rcv_card_info_size(), 0);
    const auto& full = out.port_info(2);
    EXPECT_EQ(full.area().width(), 640);
    ASSERT_EQ(full.rcv_card_info_size(), 2);
    EXPECT_EQ(full.rcv_card_info(0).index(), 2);
    EXPECT_EQ(full.rcv_card_info(0).port_index(), 6);
    EXPECT_EQ(full.rcv_card_info(0).total_time(), 0u);
    EXPECT_EQ(full.rcv_card_info(1).index(), 5);
    EXPECT_EQ(full.rcv_card_info(1).total_time(), 7u);
    EXPECT_FALSE(full.rcv_card_info(1).fan_status1());
    EXPECT_FLOAT_EQ(full.rcv_card_info(1).rcv_voltage(), 5.0f);
}

TEST_F(ServiceQueries, EarlierEntriesStayAndAnUnreachableServiceLeavesTheRequest) {
    GetReceiverInfoRequest request;
    request.mutable_output_msg()->set_og_id(99);
    request.mutable_output_msg()->add_port_info();
    auto out = receivers(std::string("[{\"recvCardList\":[") + kCard + "]}]", request);
    EXPECT_EQ(out.og_id(), 1);
    EXPECT_EQ(out.port_info_size(), 2);

    // A port nobody listens on.
    int closedPort = servicetest::freePort(SOCK_STREAM);
    ::setenv("QRDPD_SERVICE_HTTP_PORT", std::to_string(closedPort).c_str(), 1);
    GetReceiverInfoRequest plain;
    plain.mutable_input_msg()->set_og_id(1);
    std::string data = plain.SerializeAsString();
    family.getReceiverInfo(data);
    EXPECT_EQ(data, plain.SerializeAsString());
    GetMonitorDeviceRequest monitor;
    data = monitor.SerializeAsString();
    family.getDeviceMonitorInfo(data);
    ASSERT_TRUE(monitor.ParseFromString(data));
    EXPECT_EQ(monitor.output_msg().code(), 20003);
    EXPECT_EQ(monitor.output_msg().message(), "Failed to get device monitor info");
    EXPECT_FALSE(monitor.output_msg().has_cpu());
}

TEST_F(ServiceQueries, MonitorStopsAtTheFirstMissingPart) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        core = R"({"cpuUsage":{"currentUsage":37},"memoryUsage":{"currentUsage":50,"memoryTotal":100,)"
               R"("memoryAvailable":150}})";
    }
    std::string data;
    family.getDeviceMonitorInfo(data);
    GetMonitorDeviceRequest answer;
    ASSERT_TRUE(answer.ParseFromString(data));
    const auto& out = answer.output_msg();
    EXPECT_EQ(out.code(), 20003);
    EXPECT_EQ(out.message(), "Failed to get storage usage info");
    EXPECT_FLOAT_EQ(out.cpu().usage(), 37.0f);
    EXPECT_EQ(out.memory().used(), -50);
    EXPECT_FALSE(out.has_disk());
}
