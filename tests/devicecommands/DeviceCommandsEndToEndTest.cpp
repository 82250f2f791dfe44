#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "devicecommands/DeviceCommandFrames.h"
#include "hostlink/LoopSupport.h"
#include "support/RunningService.h"
#include "support/SeededRoot.h"

using namespace devcmd;

namespace {

constexpr uint16_t kStatusAnswerCommand = 0x00EF;
constexpr size_t kAnswerHead = 8;

class DeviceCommandsOnTheService : public ::testing::Test {
  protected:
    void SetUp() override {
        console = std::filesystem::temp_directory_path() / ("devcmd-console-" + std::to_string(::getpid()));
        service = std::make_unique<RunningService>(
            [](TempDeviceRoot& root) {
                servicetest::seedDefaultChassis(root);
                const std::string chassisPath = root("/emulated/chassis.json");
                nlohmann::json chassis = nlohmann::json::parse(std::ifstream(chassisPath));
                chassis["rawLinkPcap"] = "raw-link.pcap";
                std::ofstream(chassisPath) << chassis.dump();
            },
            console.string());
        ASSERT_TRUE(service->started);
        ASSERT_TRUE(host.connectTo(service->tcpPort, 30000));
    }
    void TearDown() override {
        service.reset();
        std::filesystem::remove(console);
    }

    static uint16_t status(const std::vector<uint8_t>& answer) {
        return answer.size() >= 22 ? bytes::getLE16(answer.data() + kStatusOffset) : 0xFFFF;
    }
    static bool isStatusAnswer(const std::vector<uint8_t>& answer) {
        return answer.size() >= 36 && bytes::getLE16(answer.data()) == kStatusAnswerCommand;
    }
    // The device name, read back with query 30b1 on the loopback connection.
    std::string deviceName() {
        host.send(queryFrame(0x30B1).bytes());
        auto frame = host.readFrame();
        if (frame.size() < kAnswerHead + 12) {
            return {};
        }
        return std::string(frame.begin() + kAnswerHead + 12, frame.end());
    }
    // The basic parameter file of the running model, parsed (null until it exists).
    nlohmann::json basicParam() {
        const auto dir = std::filesystem::path(service->root.path()) / "data/local/videoProcessor/saveParam";
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == "basicParam") {
                std::ifstream in(it->path());
                return nlohmann::json::parse(in, nullptr, false);
            }
        }
        return nullptr;
    }
    // Everything the service wrote: its console and its log files.
    std::string allLogText() {
        std::stringstream all;
        all << std::ifstream(console).rdbuf();
        std::error_code ec;
        const auto logs = std::filesystem::path(service->root.path()) / "data/local/videoProcessor/logs";
        for (auto it = std::filesystem::recursive_directory_iterator(logs, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file()) {
                all << std::ifstream(it->path()).rdbuf();
            }
        }
        return all.str();
    }

    std::filesystem::path console;
    std::unique_ptr<RunningService> service;
    looptest::TcpClient host;
};

TEST_F(DeviceCommandsOnTheService, HeartbeatDiscoveryAndLengthRefusals) {
    host.send(command("999900", {}, 0).bytes());
    EXPECT_EQ(host.read(8), (std::vector<uint8_t>{0x99, 0x99, 0x00, 0x08, 0, 0, 0, 0}));

    host.send(command("00eb00", {}, 0).bytes());
    auto discovery = host.read(47);
    ASSERT_EQ(discovery.size(), 47u);
    EXPECT_EQ(std::vector<uint8_t>(discovery.begin(), discovery.begin() + 6),
              (std::vector<uint8_t>{0xEA, 0x00, 0x2F, 0x00, 0x01, 0x01}));
    EXPECT_EQ(discovery[21], 1);
    EXPECT_EQ(discovery[22], 2);
    EXPECT_EQ(discovery[23], 39) << "the default chassis is a Varduna";
    EXPECT_EQ(std::vector<uint8_t>(discovery.begin() + 24, discovery.end()), std::vector<uint8_t>(23, 0));

    host.send(command("001500", nameRequest("x", 2049)).bytes());
    auto refused = host.readFrame();
    ASSERT_TRUE(isStatusAnswer(refused));
    EXPECT_EQ(status(refused), 10);

    std::vector<uint8_t> longName(4 + 16, 0);
    bytes::putLE32(longName.data(), 2049);
    host.send(command("005f05", longName).bytes());
    auto groupRefused = host.readFrame();
    ASSERT_TRUE(isStatusAnswer(groupRefused));
    EXPECT_EQ(status(groupRefused), 10);

    host.send(command("001000", {0x01}).bytes());
    auto network = host.readFrame();
    ASSERT_TRUE(isStatusAnswer(network));
    EXPECT_EQ(status(network), 10) << "a 1-byte network setting would cut the device off";
}

TEST_F(DeviceCommandsOnTheService, DebugFrameLeavesOnTheRawLinkUnchanged) {
    std::vector<uint8_t> debug(40);
    for (size_t i = 0; i < debug.size(); ++i) {
        debug[i] = static_cast<uint8_t>(0xA0 + i);
    }
    debug[0] = 0x01;
    std::vector<uint8_t> request(16, 0);
    request.insert(request.end(), debug.begin(), debug.end());
    host.send(command("00cb00", request, 0).bytes());
    const std::string pcap = service->root("/emulated/raw-link.pcap");
    std::vector<uint8_t> frame;
    ASSERT_TRUE(looptest::waitFor(
        [&] {
            for (const auto& f : servicetest::pcapFrames(pcap)) {
                if (f.size() == 32 + debug.size() && std::equal(debug.begin(), debug.end(), f.begin() + 32)) {
                    frame = f;
                    return true;
                }
            }
            return false;
        },
        30000));
    // Behind the link header from the ARM to the FPGA.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 12),
              (std::vector<uint8_t>{0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

TEST_F(DeviceCommandsOnTheService, InputGroupIsCreatedAnsweredAndSaved) {
    std::vector<uint8_t> request(40 + 6, 0);
    request[1] = 1;
    putText(request, 8, "G1");
    bytes::putLE16(request.data() + 40, 0x1001);
    request[42] = 17;
    request[44] = 1;
    host.send(command("005f01", request).bytes());
    auto answer = host.readFrame();
    ASSERT_TRUE(isStatusAnswer(answer));
    EXPECT_EQ(status(answer), 0);
    EXPECT_EQ(bytes::getLE32(answer.data() + kValueOffset), 1u);

    // The save is asked for at once; the save thread writes once the parameters are ready.
    ASSERT_TRUE(looptest::waitFor(
        [&] {
            auto param = basicParam();
            if (!param.is_object() || !param.contains("intput_group")) {
                return false;
            }
            for (const auto& g : param["intput_group"]) {
                if (g.value("group_id", 0) == 1 && g.value("group_name", "") == "G1") {
                    return true;
                }
            }
            return false;
        },
        30000));
}

TEST_F(DeviceCommandsOnTheService, LoginRequirementHoldsPerConnectionAndNeverShowsThePassword) {
    const std::string account = "operator";
    const std::string password = "Zq7!pLw2";
    // Loopback (the docking daemon's road) is exempt: it sets the account and switches login on.
    host.send(command("001300", loginRecord(account, password), 0).bytes());
    host.send(command("001200", std::vector<uint8_t>(16, 0)).bytes());
    std::vector<uint8_t> on(16, 0);
    on[0] = 1;
    host.send(command("001200", on, 0).bytes());
    ASSERT_TRUE(looptest::waitFor([&] { return !deviceName().empty(); }, 30000));
    const std::string original = deviceName();

    looptest::TcpClient remote;
    ASSERT_TRUE(remote.connectFrom("127.0.0.2", service->tcpPort));
    remote.send(command("001500", nameRequest("Hall A")).bytes());
    auto refused = remote.readFrame();
    ASSERT_TRUE(isStatusAnswer(refused));
    EXPECT_EQ(status(refused), 10);
    EXPECT_EQ(deviceName(), original);

    // Queries stay open to it.
    remote.send(queryFrame(0x30B1).bytes());
    EXPECT_EQ(bytes::getLE16(remote.readFrame().data()), 0x00F1);

    remote.send(encipheredLogin(account, "wrong"));
    remote.send(command("001500", nameRequest("Hall A")).bytes());
    EXPECT_EQ(status(remote.readFrame()), 10) << "a wrong password opens nothing";

    remote.send(encipheredLogin(account, password));
    remote.send(command("001500", nameRequest("Hall A")).bytes());
    ASSERT_TRUE(looptest::waitFor([&] { return deviceName() == "Hall A"; }));

    looptest::TcpClient second;
    ASSERT_TRUE(second.connectFrom("127.0.0.2", service->tcpPort));
    second.send(command("001500", nameRequest("Hall B")).bytes());
    EXPECT_EQ(status(second.readFrame()), 10) << "the login belongs to the connection that made it";

    host.send(command("001500", nameRequest("Hall C")).bytes());
    ASSERT_TRUE(looptest::waitFor([&] { return deviceName() == "Hall C"; }));

    ASSERT_EQ(service->stop(), 0);
    const std::string logs = allLogText();
    EXPECT_NE(logs.find(account), std::string::npos) << "the account is logged";
    EXPECT_EQ(logs.find(password), std::string::npos);
    std::string hex;
    for (unsigned char c : password) {
        char b[4];
        std::snprintf(b, sizeof(b), "%02x", c);
        hex += b;
    }
    EXPECT_EQ(logs.find(hex), std::string::npos);
    EXPECT_EQ(logs.find(hex.substr(0, 2) + " " + hex.substr(2, 2)), std::string::npos);
}

}  // namespace
