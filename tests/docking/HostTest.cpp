// The plug-in context, the plug-in folder walk and the JSON member checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "HttpApiComman.h"
#include "common/GetDeviceInfo.h"
#include "common/PDCommon.h"
#include "plugin/PDPluginManager.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

namespace fs = std::filesystem;

TEST(PluginContext, LogLinesCarryFileLineAndFunctionAtTheirLevel) {
    CapturedLog log;
    PDPluginContext context;
    context.log(QRP_LOG_INFO, "/a/b/plugin_main", 42, "run", "x=%d", 5);
    context.log(static_cast<QRPLogLevel>(7), "src\\p_main", 42, "run", "x=%d", 5);
    context.log(QRP_LOG_WARNING, "plain", 1, "f", "%s", std::string(10000, 'y').c_str());
    context.log(QRP_LOG_ERROR, "/a/", 2, "g", "%s", "tail");
    // A message that cannot be formatted is logged as its format text.
    const wchar_t unpaired[] = {0xD800, 0};
    context.log(QRP_LOG_INFO, "f", 3, "h", "%ls", unpaired);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "[f:3:h] %ls");
    EXPECT_EQ(lines[0], "[plugin_main:42:run] x=5");
    EXPECT_EQ(lines[1], "[p_main:42:run] x=5");
    EXPECT_EQ(lines[2], "[plain:1:f] " + std::string(10000, 'y'));
    EXPECT_EQ(lines[3], "[:2:g] tail");
}

TEST(PluginContext, EveryHandlerGetsThePushEvenAfterOneThrows) {
    CapturedLog log;
    PDPluginContext context;
    QRDPDMessage::__QRDPDMsgData push;
    push.msgType = QRDPDMsgProtobuf::QRDPD_MSG_PUSH_GROUP_COUNT_UPDATE;
    EXPECT_FALSE(context.notifyMessage(push));
    int calls = 0;
    context.addMessageHandler(
        [&](const QRDPDMessage::__QRDPDMsgData&) -> bool { throw std::runtime_error("boom"); });
    context.addMessageHandler([&](const QRDPDMessage::__QRDPDMsgData& r) {
        ++calls;
        return r.data.empty();
    });
    context.addMessageHandler([&](const QRDPDMessage::__QRDPDMsgData&) {
        ++calls;
        return true;
    });
    EXPECT_TRUE(context.notifyMessage(push));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log.count("Exception in plugin message handler: boom"), 1);
}

TEST(PluginFolder, WalkTakesOwnLibrariesOnlyAndNeverFollowsLinks) {
    TempDeviceRoot root;
    auto dir = root.path() + "/plugins";
    fs::create_directories(dir + "/sub");
    auto touch = [&](const std::string& name, mode_t mode = 0644) {
        std::ofstream(dir + "/" + name) << "x";
        ::chmod((dir + "/" + name).c_str(), mode);
    };
    touch("libfoo.so");
    touch("plugin_x.so.1");
    touch("sub/plugin_b.so");
    touch("open.so", 0666);
    touch("outside.so");
    touch("stranger.so");
    // Only root can give a file away; elsewhere the case is left out.
    if (::geteuid() != 0 || ::chown((dir + "/stranger.so").c_str(), 12345, 12345) != 0) {
        fs::remove(dir + "/stranger.so");
    }
    fs::create_symlink(dir + "/outside.so", dir + "/plugin_link.so");
    fs::create_directories(dir + "/shared");
    ::chmod((dir + "/shared").c_str(), 0777);
    touch("shared/plugin_c.so");
    CapturedLog log;
    auto files = PDPluginManager::getAllPluginInFolder(dir, ".so");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{dir + "/libfoo.so", dir + "/outside.so", dir + "/sub/plugin_b.so"}));
    EXPECT_TRUE(log.contains("symbolic link"));
    EXPECT_EQ(log.count("writable by group or others"), 2);
    if (::geteuid() == 0) {
        EXPECT_TRUE(log.contains("stranger.so skipped: owned by user 12345"));
    }

    PDPluginManager missing(root.path() + "/none");
    EXPECT_EQ(missing.pluginCount(), 0u);
    EXPECT_EQ(missing.getPluginsMetaInfo(), R"({"plugins":[]})");
    EXPECT_TRUE(log.contains("not found, no plugin loaded"));
}

TEST(DeviceId, ReadFromTheSharedConfiguration) {
    TempDeviceRoot root;
    const struct {
        const char* content;
        int32_t id;
    } cases[] = {{R"({"deviceId":39.7})", 39},
                 {R"({"deviceId":"39"})", 0},
                 {"{broken", 0},
                 {R"({"other":1})", 0},
                 {R"({"deviceId":41})", 41},
                 {R"({"deviceId":1e20})", std::numeric_limits<int32_t>::max()}};
    for (const auto& c : cases) {
        GetDeviceInfo::GetDeviceId::resetCache();
        root.writeFile("/data/local/videoProcessor/defaultConfig.json", c.content);
        EXPECT_EQ(GetDeviceInfo::GetDeviceId::getNowDeviceIDByJson(), c.id) << c.content;
    }
    GetDeviceInfo::GetDeviceId::resetCache();
}

TEST(PDCommonText, AddressesHexAndUtf8) {
    EXPECT_EQ(PDCommon::formatIPAddressFromInt(0xC0A80101), "192.168.1.1");
    EXPECT_EQ(PDCommon::formatIPAddressFromInt(0), "0.0.0.0");
    EXPECT_EQ(PDCommon::decimalToHex(0), "00");
    EXPECT_EQ(PDCommon::decimalToHex(10), "0a");
    EXPECT_EQ(PDCommon::decimalToHex(256), "100");
    EXPECT_EQ(PDCommon::validUtf8("ok\xff"), "ok\xEF\xBF\xBD");
    EXPECT_EQ(PDCommon::saturatingCast<int32_t>(1e20), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PDCommon::saturatingCast<uint32_t>(-3.0), 0u);
    EXPECT_EQ(PDCommon::saturatingCast<int32_t>(std::nan("")), 0);
}

TEST(JsonChecks, TypedMembers) {
    rapidjson::Document doc;
    doc.Parse(R"({"t":true,"i":5,"f":2.5,"big":5000000000,"o":{"a":1}})");
    using PDHttpAPI::HttpApiComman::checkValueWithType;
    float f = -1;
    auto r = checkValueWithType(doc, "t", f);
    EXPECT_EQ(r.first, 20002);
    EXPECT_EQ(r.second, "Key 't' type mismatch (expected 6, actual 2)");
    EXPECT_EQ(f, -1);
    EXPECT_EQ(checkValueWithType(doc, "i", f).first, 20000);
    EXPECT_EQ(f, 5.0f);
    int32_t i = 0;
    EXPECT_EQ(checkValueWithType(doc, "big", i).first, 20002);
    EXPECT_EQ(checkValueWithType(doc, "f", i).first, 20002);
    EXPECT_EQ(checkValueWithType(doc, "nope", i).second, "Key 'nope' not found");
    rapidjson::Value o;
    EXPECT_EQ(checkValueWithType(doc, "o", o, rapidjson::kArrayType).second,
              "Key 'o' type mismatch (expected 4, actual 3)");
    EXPECT_EQ(checkValueWithType(doc, "o", o, rapidjson::kObjectType).first, 20000);
    EXPECT_TRUE(o.HasMember("a"));
    EXPECT_TRUE(doc["o"].IsNull());
}

TEST(MessageSchema, ProtocCompilesItAndTheTypesAreTheAgreedOnes) {
    auto command =
        std::string("protoc -I ") + PROTO_DIR + " --descriptor_set_out=/dev/null QRDPDMessage.proto";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::set<int> expected;
    for (int v = 0; v <= 18; ++v) {
        expected.insert(v);
    }
    for (int v = 1000; v <= 1014; ++v) {
        expected.insert(v);
    }
    expected.erase(1006);
    for (int v = 2000; v <= 2004; ++v) {
        expected.insert(v);
    }
    std::set<int> actual;
    const auto* e = QRDPDMsgProtobuf::QRDPDMsg_descriptor();
    for (int i = 0; i < e->value_count(); ++i) {
        actual.insert(e->value(i)->number());
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(e->full_name(), "QRDPDMsgProtobuf.QRDPDMsg");
}

TEST(PluginFolder, DependenciesFirstThenPluginsAndLibrariesWithoutBothFunctionsAreRefused) {
    TempDeviceRoot root;
    auto dir = root.path() + "/plugins";
    fs::create_directories(dir + "/deps");
    fs::copy_file(PROBE_PLUGIN, dir + "/plugin_probe.so");
    fs::copy_file(NODESTROY_PLUGIN, dir + "/plugin_nodestroy.so");
    // A dependency below a sub-folder, and one whose name only contains the prefix.
    fs::copy_file(PROBE2_PLUGIN, dir + "/deps/libplugin_dep.so");
    CapturedLog log;
    PDPluginManager manager(dir);
    EXPECT_EQ(manager.pluginCount(), 1u);
    EXPECT_TRUE(log.contains("Preloaded dependency library: libplugin_dep.so"));
    EXPECT_TRUE(log.contains("Load Plugin failed from:" + dir + "/plugin_nodestroy.so"));
    EXPECT_TRUE(log.contains("PluginName:probe PluginVersion:0.1"));
    EXPECT_TRUE(log.contains("[plugin_main:42:run] x=5"));
    EXPECT_EQ(
        manager.getPluginsMetaInfo(),
        R"({"plugins":[{"name":"probe","version":"0.1","description":"test probe","status_api":"/probe/pushes"}]})");
    PDRouteTable get, post;
    manager.getCloudPluginsApiAllHandler(get, post);
    httplib::Request request;
    httplib::Response response;
    get.at("/api/plugins/info")(request, response);
    EXPECT_EQ(response.body, R"({"code":20000,"message":"ok","data":)" + manager.getPluginsMetaInfo() + "}");
    std::string tab, div, script;
    manager.getCloudPluginsHtmlDivAndScript(tab, div, script);
    EXPECT_EQ(tab, "\r\n<button>probe</button>");

    QRDPDMessage::__QRDPDMsgData push;
    push.msgType = QRDPDMsgProtobuf::QRDPD_MSG_PUSH_FACTORYRESET;
    EXPECT_TRUE(manager.notifyPlugins(push));
}
