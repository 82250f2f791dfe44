#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "LoopPeers.h"
#include "ScriptedPeer.h"
#include "support/RunningService.h"
#include "transport/DeviceDiscovery.h"
#include "transport/DeviceManager.h"
#include "transport/HttpClient.h"

namespace {

unsigned int addressOf(const char* text) {
    return static_cast<unsigned int>(::inet_addr(text));
}

std::string terminal(const std::string& serial, const std::string& model, const std::string& name = "Box") {
    return "{\"mType\":74,\"password\":\"11111\",\"terminateName\":\"" + name + "\",\"modelName\":\"" +
           model + "\",\"serial\":\"" + serial + "\",\"imgVersion\":\"1.2.3\"}\n";
}

int parse(CDeviceDiscovery& d, const std::string& text, const char* from) {
    return d.Js_ParseData(text.data(), static_cast<int>(text.size()), addressOf(from));
}

}  // namespace

// Reply lines become one record per box; repeats only mark it; the USB address wins for one serial.
TEST(PlayBoxReplies, OneRecordPerBox) {
    ::setenv("QRD_PLAYBOX_Z_MODELS", "ZBOX1,ZBOX2", 1);
    {
        CDeviceDiscovery d;
        EXPECT_EQ(parse(d, terminal("S1", "ZBOX2") + terminal("S1", "ZBOX2"), "10.0.0.5"), 74);
        ASSERT_EQ(d.records().size(), 1u);
        EXPECT_EQ(d.records()[0]->playBoxInfo.bRepeated, 1);
        EXPECT_EQ(d.records()[0]->ePrcClass, static_cast<uint32_t>(PRC_CLASS_Z));
        EXPECT_EQ(d.records()[0]->nPlayBox, 1u);
        EXPECT_STREQ(d.records()[0]->playBoxInfo.szIPAddr, "10.0.0.5");
    }
    {
        CDeviceDiscovery d;
        parse(d, "not json\n" + terminal("S1", "ZBOX1"), "10.0.0.5");
        EXPECT_EQ(d.records().size(), 0u) << "a first line that is not JSON ends the datagram";
    }
    for (bool usbFirst : {false, true}) {
        CDeviceDiscovery d;
        parse(d, terminal("S9", "Other"), usbFirst ? "192.168.42.129" : "10.0.0.6");
        parse(d, terminal("S9", "Other"), usbFirst ? "10.0.0.6" : "192.168.42.129");
        ASSERT_EQ(d.records().size(), 1u);
        EXPECT_EQ(d.records()[0]->nIPAddr, addressOf("192.168.42.129"));
        EXPECT_EQ(d.records()[0]->playBoxInfo.bUSBConnected, 1);
        EXPECT_EQ(d.records()[0]->ePrcClass, static_cast<uint32_t>(PRC_CLASS_S)) << "a model not in the list";
    }
    {
        CDeviceDiscovery d;
        parse(d, terminal("S2", "M", std::string(300, 'n')), "10.0.0.7");
        ASSERT_EQ(d.records().size(), 1u);
        EXPECT_EQ(std::string(d.records()[0]->playBoxInfo.szTerminalName), std::string(255, 'n'));
    }
    SPlayBoxDiscoveryInfo fresh;
    EXPECT_STREQ(fresh.szPassword, "73914") << "the password setting keeps its default";
    ::unsetenv("QRD_PLAYBOX_Z_MODELS");
}

TEST(HttpClientParsing, UrlsAndChunkedBodies) {
    auto u = HttpClient::ParseUrl("http://10.0.0.5/api/basic_info.json");
    EXPECT_EQ(u.host, "10.0.0.5");
    EXPECT_EQ(u.path, "/api/basic_info.json");
    EXPECT_EQ(u.port, 80);
    u = HttpClient::ParseUrl("https://h:8080");
    EXPECT_EQ(u.port, 8080);
    EXPECT_EQ(u.path, "/");
    EXPECT_THROW(HttpClient::ParseUrl("10.0.0.5/x"), std::runtime_error);
    EXPECT_EQ(HttpClient::ParseChunkedBody("4;ext\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n"), "Wikipedia");
    HttpClient client;
    EXPECT_THROW(client.Get("https://127.0.0.1/", {}), std::runtime_error);
}

// The JSON probe goes out exactly as boxes expect it; a box known from the last search that stays
// silent is asked over HTTP, with no port in its Host header.
TEST(PlayBoxSearch, JsonProbeThenHttpQueryOfTheSilentBox) {
    CDeviceManager* manager = CDeviceManager::getInstance();
    ScriptedPeer http;
    ::setenv("QRD_PLAYBOX_HTTP_PORT", std::to_string(http.port).c_str(), 1);
    ::setenv("QRD_PROCESSOR_TCP_PORT", std::to_string(servicetest::freePort(SOCK_STREAM)).c_str(), 1);
    manager->SetUseLoopbackIP(true);
    manager->SetTargetDevice(2);
    {
        // A first search hears the box; its link does not open, but the box is remembered.
        ProbeAnswerer box(true, {"127.0.0.1"}, 1, terminal("S5", "M"));
        ::setenv("QRD_PLAYBOX_UDP_PORT", std::to_string(box.port).c_str(), 1);
        manager->DiscoveryProcessors(nullptr);
        auto probes = box.received();
        ASSERT_EQ(probes.size(), 1u);
        EXPECT_EQ(std::string(probes[0].bytes.begin(), probes[0].bytes.end()),
                  "{\"mType\":73,\"netType\":1}");
        EXPECT_EQ(probes[0].bytes.size(), 24u);
        EXPECT_EQ(probes[0].from, "127.0.0.1");
        ASSERT_EQ(CDeviceDiscovery::LastPlayBoxes().size(), 1u);
        EXPECT_EQ(http.connections(), 0u) << "a box that answered is not asked over HTTP";
    }
    {
        ProbeAnswerer silent(false);
        ::setenv("QRD_PLAYBOX_UDP_PORT", std::to_string(silent.port).c_str(), 1);
        manager->DiscoveryProcessors(nullptr);
        ASSERT_EQ(http.connections(), 1u);
        const auto request = http.received(0);
        const std::string text(request.begin(), request.end());
        EXPECT_EQ(text.rfind("GET /api/basic_info.json HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0), 0u) << text;
        EXPECT_NE(text.find("Content-Type: application/json\r\n"), std::string::npos);
        EXPECT_NE(text.find("Connection: close\r\n\r\n"), std::string::npos);
    }
    manager->SetTargetDevice(1);
    manager->SetUseLoopbackIP(false);
    ::unsetenv("QRD_PLAYBOX_UDP_PORT");
    ::unsetenv("QRD_PLAYBOX_HTTP_PORT");
}
