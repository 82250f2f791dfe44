#include <gtest/gtest.h>

#include "HostFrameBuilder.h"
#include "LoopSupport.h"
#include "support/RunningService.h"

TEST(ServiceEndToEnd, HeartbeatAndQueryAnsweredOverTcpAndUdp) {
    RunningService service;
    ASSERT_TRUE(service.started);
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(service.tcpPort, 20000));

    tcp.send({0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(tcp.read(8), (std::vector<uint8_t>{0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00}));

    // A heartbeat and a query in one write, the query split across two writes after it.
    auto query = queryFrame(0x7777).bytes();
    std::vector<uint8_t> burst = {0x99, 0x99, 0x00, 0x08, 0, 0, 0, 0};
    burst.insert(burst.end(), query.begin(), query.begin() + 10);
    tcp.send(burst);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tcp.send(std::vector<uint8_t>(query.begin() + 10, query.end()));
    EXPECT_EQ(tcp.read(8), (std::vector<uint8_t>{0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(tcp.readFrame(), (std::vector<uint8_t>{0xF1, 0x00, 0x00, 0x08, 0, 0, 0, 0}));

    looptest::UdpClient udp;
    looptest::waitFor([&] {
        udp.sendTo(service.udpPort, looptest::textBytes("rk-ver"));
        auto v = udp.receive(200);
        return !v.empty() && std::string(v.begin(), v.end()).rfind("rk-ver: build time ", 0) == 0;
    });
    udp.sendTo(service.udpPort, queryFrame(0x7777, true, 0x0909).bytes());
    auto packet = udp.receive();
    ASSERT_EQ(packet.size(), 26u);
    EXPECT_EQ(bytes::getLE16(packet.data()), 0x00F9);
    EXPECT_EQ(bytes::getLE16(packet.data() + 16), 0x0909);

    EXPECT_EQ(service.stop(), 0) << "the service ends cleanly on an interrupt";
}

TEST(ServiceEndToEnd, ProcessorAnswersCarryTheDebugConfigurationsCalibrationSpeed) {
    RunningService service([](TempDeviceRoot& root) {
        root.writeFile("/data/local/videoProcessor/paramConfig.json",
                       R"({"calibrateDownInterval":"50","calibrateUpInterval":"700"})");
    });
    ASSERT_TRUE(service.started);
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(service.tcpPort, 20000));
    tcp.send(queryFrame(0x0060).bytes());
    auto answer = tcp.readFrame();
    ASSERT_EQ(answer.size(), 308u);
    const uint8_t* block = answer.data() + 8;
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8),
              (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0x60, 0x00, 0x2C, 0x01}));
    EXPECT_EQ(bytes::getLE16(block + 258), 300) << "50 counts as 100, plus 200";
    EXPECT_EQ(bytes::getLE16(block + 260), 700);

    tcp.send(queryFrame(0x0089, true).bytes());
    auto monitoring = tcp.readFrame();
    ASSERT_GE(monitoring.size(), 26u + 159u);
    EXPECT_EQ(bytes::getLE16(monitoring.data() + 26 + 4), 0x0089);
    EXPECT_EQ(service.stop(), 0);
}
