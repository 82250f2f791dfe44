// Request handlers and device pushes over a fake library, through the plug-in context.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "FakeQrdApi.h"
#include "common/GetDeviceInfo.h"
#include "msg/CMsgDealManager.h"
#include "platform/Clock.h"
#include "plugin/PDPluginManager.h"
#include "sdk/FunctionByQRDSdk.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

using namespace QRDPDMsgProtobuf;

namespace {

class Handlers : public ::testing::Test {
  protected:
    void SetUp() override { start(35); }

    void start(int model) {
        manager.reset();
        GetDeviceInfo::GetDeviceId::resetCache();
        root.writeFile("/data/local/videoProcessor/defaultConfig.json",
                       "{\"deviceId\":" + std::to_string(model) + "}");
        fake.haveBoot = true;
        fake.boot = {9, 0, 1.0};
        fake.setGroups({0, 2});
        manager = std::make_unique<CMsgDealManager>(&fake);
        fake.calls.clear();
    }
    void TearDown() override {
        manager.reset();
        GetDeviceInfo::GetDeviceId::resetCache();
    }

    template <class Req>
    Req send(QRDPDMsg type, const Req& request) {
        QRDPDMessage::__QRDPDMsgData record;
        record.msgType = type;
        record.data = request.SerializeAsString();
        context.publishSync(record);
        Req answer;
        EXPECT_TRUE(answer.ParseFromString(record.data));
        return answer;
    }

    FunctionByQRDSdk* sdk() const { return dynamic_cast<FunctionByQRDSdk*>(manager->families()[1]); }

    TempDeviceRoot root;
    FakeQrdApi fake;
    std::unique_ptr<CMsgDealManager> manager;
    PDPluginContext context;
};

BrightnessRequest brightness(int og, int value) {
    BrightnessRequest r;
    r.mutable_input_msg()->set_og_id(og);
    r.mutable_input_msg()->set_brightness(value);
    return r;
}

}  // namespace

TEST_F(Handlers, BrightnessIsSentInHundredthsThenSavedAndAnsweredInPlace) {
    auto answer = send(QRDPD_MSG_BRIGHTNESS, brightness(0, 50));
    EXPECT_EQ(answer.output_msg().code(), 20000);
    EXPECT_EQ(answer.output_msg().message(), "Success");
    EXPECT_EQ(answer.input_msg().brightness(), 50);
    EXPECT_EQ(fake.lastBright.brightness, 5000);
    EXPECT_EQ(fake.lastBright.groupId, 0);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"bright", "save"}));
}

TEST_F(Handlers, BrightnessRefusals) {
    const struct {
        int og;
        int value;
        int code;
        const char* message;
    } cases[] = {
        {7, 50, 20201, "Screen group not found"},
        {0, 101, 20002, "Brightness out of range"},
        {0, -1, 20002, "Brightness out of range"},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        auto answer = send(QRDPD_MSG_BRIGHTNESS, brightness(c.og, c.value));
        EXPECT_EQ(answer.output_msg().code(), c.code) << c.value;
        EXPECT_EQ(answer.output_msg().message(), c.message);
        EXPECT_EQ(fake.count("bright"), 0);
        EXPECT_EQ(fake.count("save"), 0);
    }
    fake.setStatus = 0xE0830251;
    auto failed = send(QRDPD_MSG_BRIGHTNESS, brightness(2, 10));
    EXPECT_EQ(failed.output_msg().code(), 20003);
    EXPECT_EQ(failed.output_msg().message(), "Failed to set brightness");
    EXPECT_EQ(fake.count("save"), 0);
}

TEST_F(Handlers, RecordsNobodyServesOrThatDoNotDecodeComeBackUnchanged) {
    CapturedLog log;
    const std::string request = brightness(0, 50).SerializeAsString();
    const std::string garbage("\xff\xff\xff\x07", 4);
    const struct {
        int type;
        std::string data;
    } cases[] = {{0, request}, {1006, request}, {2003, request}, {9, "\x0a\x02\x08\x03"}, {3, garbage}};
    for (const auto& c : cases) {
        QRDPDMessage::__QRDPDMsgData record;
        record.msgType = static_cast<QRDPDMsg>(c.type);
        record.data = c.data;
        context.publishSync(record);
        EXPECT_EQ(record.data, c.data) << c.type;
    }
    EXPECT_EQ(log.count("Failed to parse BrightnessRequest"), 1);
}

TEST_F(Handlers, AsynchronousPublishLeavesTheCallersRecordAlone) {
    QRDPDMessage::__QRDPDMsgData record;
    record.msgType = QRDPD_MSG_BRIGHTNESS;
    record.data = brightness(0, 40).SerializeAsString();
    const auto sent = record.data;
    context.publish(record);
    EXPECT_EQ(record.data, sent);
    for (int i = 0; i < 2000 && fake.count("save") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(fake.lastBright.brightness, 4000);
}

TEST_F(Handlers, LoadPresetCountsScenesFromOne) {
    fake.setScenes(0, {12, 40, 7});
    auto load = [&](int index) {
        LoadPresetRequest r;
        r.mutable_input_msg()->set_og_id(0);
        r.mutable_input_msg()->set_preset_index(index);
        return send(QRDPD_MSG_LOAD_PRESET, r).output_msg();
    };
    EXPECT_EQ(load(0).message(), "Invalid preset index");
    EXPECT_EQ(load(4).code(), 20002);
    EXPECT_EQ(fake.count("loadScene"), 0);
    auto ok = load(1);
    EXPECT_EQ(ok.code(), 20000);
    EXPECT_EQ(fake.lastScene.sceneId, 12);
    EXPECT_EQ(fake.count("save"), 1);

    fake.setScenes(0, {});
    EXPECT_EQ(load(1).message(), "No preset scenes available");
    fake.scenes.clear();
    EXPECT_EQ(load(1).code(), 20201);
    fake.detectStatus = 0x80000008;
    EXPECT_EQ(load(1).message(), "Failed to detect scene group info");
}

TEST_F(Handlers, AudioPresetMustBeOneOfTheDevicesPresets) {
    fake.presets.count = 2;
    fake.presets.indexes[0] = 1;
    fake.presets.indexes[1] = 3;
    auto load = [&](int index) {
        LoadAudioPresetRequest r;
        r.mutable_input_msg()->set_preset_index(index);
        return send(QRDPD_MSG_LOAD_AUDIO_PRESET, r).output_msg();
    };
    EXPECT_EQ(load(0).message(), "Preset index invalid, must be >= 1");
    // 3 is listed but exceeds the count of 2.
    EXPECT_EQ(load(3).message(), "Preset index not found");
    EXPECT_EQ(load(2).message(), "Preset index not found");
    EXPECT_EQ(fake.count("loadAudioPreset"), 0);
    EXPECT_EQ(load(1).code(), 20000);
    EXPECT_EQ(fake.count("loadAudioPreset"), 1);
}

TEST_F(Handlers, FadeAndColourTemperatureRangesAndOrder) {
    SetFadeEffectRequest fade;
    fade.mutable_input_msg()->set_og_id(0);
    fade.mutable_input_msg()->set_duration(70000);
    EXPECT_EQ(send(QRDPD_MSG_SET_OG_FADE_EFFECT, fade).output_msg().code(), 20000);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"fadeSwitch"}));
    fade.mutable_input_msg()->set_enable(true);
    EXPECT_EQ(send(QRDPD_MSG_SET_OG_FADE_EFFECT, fade).output_msg().message(), "Fade time out of range");
    fade.mutable_input_msg()->set_duration(500);
    fake.calls.clear();
    EXPECT_EQ(send(QRDPD_MSG_SET_OG_FADE_EFFECT, fade).output_msg().code(), 20000);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"fadeSwitch", "fadeTime"}));

    ColorTemperatureRequest color;
    color.mutable_input_msg()->set_og_id(2);
    color.mutable_input_msg()->set_color_temperature(65536);
    fake.calls.clear();
    EXPECT_EQ(send(QRDPD_MSG_COLOR_TEMPERATURE, color).output_msg().code(), 20002);
    EXPECT_TRUE(fake.calls.empty());
    color.mutable_input_msg()->set_color_temperature(6500);
    EXPECT_EQ(send(QRDPD_MSG_COLOR_TEMPERATURE, color).output_msg().code(), 20000);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"colorTemperature", "colorTemperatureSwitch", "save"}));
}

TEST_F(Handlers, NamesAreCutAtACharacterBoundary) {
    ModifyScreenNameRequest r;
    r.mutable_input_msg()->set_og_id(0);
    r.mutable_input_msg()->set_name(std::string(300, 'a'));
    send(QRDPD_MSG_MODIFY_SCREENNAME, r);
    EXPECT_EQ(std::string(fake.lastName.name), std::string(255, 'a'));
    // 254 ASCII bytes and a three-byte character: the character does not fit and is dropped whole.
    r.mutable_input_msg()->set_name(std::string(254, 'b') + "\xE4\xB8\xAD");
    send(QRDPD_MSG_MODIFY_SCREENNAME, r);
    EXPECT_EQ(std::string(fake.lastName.name), std::string(254, 'b'));
}

TEST_F(Handlers, LayerZOrderOperations) {
    fake.setLayers(0, {10, 11, 12});
    auto move = [&](int layer, int operation) {
        LayerSetZOrderRequest r;
        r.mutable_input_msg()->set_og_id(0);
        r.mutable_input_msg()->set_layer_id(layer);
        r.mutable_input_msg()->set_operation(operation);
        fake.calls.clear();
        return send(QRDPD_MSG_LAYER_SET_ZORDER, r).output_msg();
    };
    const struct {
        int layer, operation, code;
        const char* message;
        int target, mode;  // -1: nothing sent
    } cases[] = {
        {99, 0, 20002, "Invalid operation, must be 1-4", -1, 0},
        {99, 1, 20201, "Layer not found", -1, 0},
        {12, 1, 20000, "Success", -1, 0},
        {10, 2, 20000, "Success", -1, 0},
        {12, 3, 20002, "Layer is already at top, cannot move up", -1, 0},
        {10, 4, 20002, "Layer is already at bottom, cannot move down", -1, 0},
        {10, 1, 20000, "Success", 12, 1},
        {12, 2, 20000, "Success", 10, 0},
        {10, 3, 20000, "Success", 11, 1},
        {12, 4, 20000, "Success", 11, 0},
    };
    for (const auto& c : cases) {
        auto out = move(c.layer, c.operation);
        EXPECT_EQ(out.code(), c.code) << c.layer << "/" << c.operation;
        EXPECT_EQ(out.message(), c.message) << c.layer << "/" << c.operation;
        EXPECT_EQ(fake.count("moveLayer"), c.target < 0 ? 0 : 1) << c.layer << "/" << c.operation;
        if (c.target >= 0) {
            EXPECT_EQ(fake.lastMove.targetLayerId, c.target);
            EXPECT_EQ(fake.lastMove.moveMode, c.mode);
            EXPECT_EQ(fake.lastMove.layerId, c.layer);
        }
    }
}

TEST_F(Handlers, LayerAddChecksSizeBeforeMarkAndSendsOneEntry) {
    LayerAddRequest r;
    auto* in = r.mutable_input_msg();
    in->set_og_id(0);
    in->set_layer_id(77);
    in->mutable_video_mark()->set_slot_num(-1);
    EXPECT_EQ(send(QRDPD_MSG_LAYER_ADD, r).output_msg().message(), "Layer size invalid");
    in->mutable_position()->set_width(640);
    in->mutable_position()->set_height(360);
    EXPECT_EQ(send(QRDPD_MSG_LAYER_ADD, r).output_msg().message(), "VideoMark invalid");
    EXPECT_EQ(fake.count("addLayer"), 0);
    in->mutable_video_mark()->set_slot_num(3);
    in->mutable_video_mark()->set_source_index(1);
    in->mutable_position()->set_x(-5);
    EXPECT_EQ(send(QRDPD_MSG_LAYER_ADD, r).output_msg().code(), 20000);
    ASSERT_EQ(fake.lastAdd.size(), 1u);
    const auto& w = fake.lastAdd[0].words;
    EXPECT_EQ(w[1], 0);  // the requested layer id is not passed on
    EXPECT_EQ(w[7], 3);
    EXPECT_EQ(w[11], 1);
    EXPECT_EQ(w[17], -5);
    EXPECT_EQ(w[19], 640);
    EXPECT_EQ(w[20], 360);
}

TEST_F(Handlers, PresetListIsCutNamedAndTrimmed) {
    std::vector<uint16_t> ids(2500);
    for (size_t i = 0; i < ids.size(); ++i) {
        ids[i] = static_cast<uint16_t>(i + 1);
    }
    fake.setScenes(0, ids);
    SSceneNameInfo named{};
    std::strcpy(named.name, "Evening   ");
    fake.sceneNames[3] = named;
    GetPresetInfoRequest r;
    auto answer = send(QRDPD_MSG_GET_OG_PRESET, r).output_msg();
    EXPECT_EQ(answer.support_max_preset_count(), 2000);
    ASSERT_EQ(answer.preset_info_list_size(), 2000);
    EXPECT_EQ(answer.preset_info_list(2).preset_name(), "Evening");
    EXPECT_EQ(answer.preset_info_list(6).preset_name(), "Scene_7");
    EXPECT_TRUE(answer.preset_info_list(6).save_color_brightness());

    fake.scenes.clear();
    QRDPDMessage::__QRDPDMsgData record;
    record.msgType = QRDPD_MSG_GET_OG_PRESET;
    record.data = r.SerializeAsString();
    context.publishSync(record);
    EXPECT_EQ(record.data, r.SerializeAsString());
}

TEST_F(Handlers, InputSourcesNameTypesAndSignals) {
    auto source = [](int type, uint8_t signal, uint8_t error, uint8_t display) {
        SVInputVideoSignalInfo s{};
        s.mark.slotNum = 1;
        s.mark.sourceType = type;
        s.signal = signal;
        s.signalError = error;
        s.displayMark = display;
        s.refreshRate = 5994;
        s.colorSpace = 7;
        return s;
    };
    fake.inputs = {source(19, 1, 0, 1), source(0x111, 1, 1, 1), source(21, 0, 0, 1), source(23, 1, 0, 1),
                   source(17, 1, 0, 0)};
    auto answer = send(QRDPD_MSG_GET_INPUT_SOURCES, GetInputSourcesRequest()).output_msg();
    EXPECT_EQ(answer.code(), 20000);
    ASSERT_EQ(answer.sources_size(), 3);
    EXPECT_EQ(answer.sources(0).source_type(), "VGA");
    EXPECT_EQ(answer.sources(0).signal_status(), "正常");
    EXPECT_EQ(answer.sources(0).refresh_rate(), 59);
    EXPECT_EQ(answer.sources(0).color_space(), "Unknown");
    EXPECT_EQ(answer.sources(1).source_type(), "HDMI1");
    EXPECT_EQ(answer.sources(1).signal_status(), "信号异常");
    EXPECT_EQ(answer.sources(2).source_type(), "Unknown");
    EXPECT_EQ(answer.sources(2).signal_status(), "无信号");
}

TEST_F(Handlers, ReceiverMappingListsCardsOncePerPortWithTheirErrorRate) {
    SGroupOutputCoordinateInfo output{};
    output.slotNum = 2;
    output.sourceIndex = 1;
    fake.outputs = {output, output};
    ::SRcvCardInfo card{};
    card.totalPackets = 1000000;
    card.errorPackets = 3;
    ::SRcvCardInfo idle{};
    idle.index = 1;
    fake.cards[201] = {card, idle};
    GetReceiverMappingRequest r;
    for (auto [prc, port] : {std::pair{0u, 0u}, {0u, 0u}, {0u, 5u}}) {
        auto* a = r.mutable_input_msg()->add_assign_ports();
        a->set_prc_index(prc);
        a->set_port_index(port);
    }
    auto answer = send(QRDPD_MSG_GET_OG_RECEIVER_MAPPING, r).output_msg();
    ASSERT_EQ(answer.port_mapping_info_size(), 2);
    ASSERT_EQ(answer.port_mapping_info(0).mapping_item_size(), 2);
    EXPECT_EQ(answer.port_mapping_info(0).mapping_item(0).code(), 3u);
    EXPECT_EQ(answer.port_mapping_info(0).mapping_item(1).code(), 0u);
    EXPECT_EQ(answer.port_mapping_info(1).port_index(), 5);
    EXPECT_EQ(answer.port_mapping_info(1).mapping_item_size(), 0);
    EXPECT_EQ(fake.count("detectCards:201"), 1);
}

TEST_F(Handlers, ModelsChooseWhoAnswersRebootShutdownReceiverAndMonitor) {
    auto has = [&](size_t family, QRDPDMsg type) {
        return manager->families()[family]->getMsgDealFuncMap().count(type) == 1;
    };
    for (int model : {35, 39, 41}) {
        start(model);
        EXPECT_TRUE(has(0, QRDPD_MSG_GET_MONITOR_DEVICE) && has(0, QRDPD_MSG_GET_OG_RECEIVER_INFO)) << model;
        EXPECT_TRUE(has(1, QRDPD_MSG_REBOOT) && has(1, QRDPD_MSG_SHUTDOWN)) << model;
        EXPECT_FALSE(has(0, QRDPD_MSG_REBOOT) || has(1, QRDPD_MSG_GET_MONITOR_DEVICE)) << model;
    }
    for (int model : {38, 0, -35}) {
        start(model);
        EXPECT_TRUE(has(0, QRDPD_MSG_REBOOT) && has(0, QRDPD_MSG_SHUTDOWN)) << model;
        EXPECT_TRUE(has(1, QRDPD_MSG_GET_MONITOR_DEVICE) && has(1, QRDPD_MSG_GET_OG_RECEIVER_INFO)) << model;
        EXPECT_FALSE(has(1, QRDPD_MSG_REBOOT)) << model;
    }
    EXPECT_EQ(manager->families()[1]->getMsgDealFuncMap().size(), 30u);
}

TEST_F(Handlers, MonitorFromTheLibraryScalesSizesAndSaturates) {
    start(38);
    fake.haveMonitoring = true;
    fake.monitoring.temperature = {0, 55.0f};
    fake.monitoring.mainBoard.cpuUsage = 0.5f;
    fake.monitoring.mainBoard.memoryTotal = 2.0f;
    fake.monitoring.mainBoard.memoryUsed = 0.5f;
    fake.monitoring.mainBoard.diskCount = 1;
    fake.monitoring.mainBoard.disks[0] = {1e12f, 4e12f};
    auto out = send(QRDPD_MSG_GET_MONITOR_DEVICE, GetMonitorDeviceRequest()).output_msg();
    EXPECT_EQ(out.code(), 20000);
    EXPECT_EQ(out.temperature(), 0.0f);
    EXPECT_EQ(out.memory().total(), 2048);
    EXPECT_EQ(out.memory().used(), 512);
    EXPECT_FLOAT_EQ(out.memory().usage(), 25.0f);
    EXPECT_FLOAT_EQ(out.cpu().usage(), 50.0f);
    EXPECT_EQ(out.disk().total(), std::numeric_limits<int32_t>::max());
    EXPECT_FLOAT_EQ(out.disk().usage(), 25.0f);
    fake.haveMonitoring = false;
    auto missing = send(QRDPD_MSG_GET_MONITOR_DEVICE, GetMonitorDeviceRequest()).output_msg();
    EXPECT_EQ(missing.code(), 20003);
    EXPECT_EQ(missing.message(), "Failed to get monitoring info");
    EXPECT_FALSE(missing.has_memory());
}

TEST_F(Handlers, StatusProgressPushesOncePerCompletedOperation) {
    std::vector<int> pushes;
    // The pushes reach plug-ins through the plug-in manager; a manager over an empty folder with a
    // handler on its context stands in for loaded plug-ins.
    PDPluginManager plugins(root.path() + "/no-plugins");
    plugins.context()->addMessageHandler([&](const QRDPDMessage::__QRDPDMsgData& r) {
        pushes.push_back(r.msgType);
        return true;
    });
    manager->setPluginManager(&plugins);
    auto update = [&](uint32_t flags, int kind, double progress, uint8_t groupCount = 0) {
        fake.statusProgress[kind] = {progress};
        FunctionByQRDSdk::StaticActiveUpdateCallback({flags, groupCount});
    };
    for (double p : {0.2, 0.6, 1.0, 1.0}) {
        update(0x20, 2, p);
    }
    for (double p : {0.1, 1.0}) {
        update(0x00010000, 6, p);
    }
    EXPECT_EQ(pushes, (std::vector<int>{2000, 2001}));
    update(0x20, 2, 0.5);
    update(0x21, 2, 1.0);  // boot progress in the same update: no push
    update(0, 2, 1.0, 1);
    EXPECT_EQ(pushes, (std::vector<int>{2000, 2001, 2003}));
    manager->setPluginManager(nullptr);
}

TEST_F(Handlers, BootWaitEndsOnTheBootCompleteReportAndOnlyThen) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    FakeQrdApi device;
    device.haveBoot = true;
    device.boot = {3, 0, 0.5};
    FunctionByQRDSdk family(device);
    bool result = false;
    std::thread starter([&] { result = family.init(); });
    while (clock.blockedSleepers() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    device.boot = {9, 0, 0.999};
    FunctionByQRDSdk::StaticActiveUpdateCallback({1, 0});
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(device.count("detectOne:4"), 0);
    device.boot = {9, 0, 1.0};
    FunctionByQRDSdk::StaticActiveUpdateCallback({1, 0});
    starter.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(device.count("detectOne:4"), 1);

    FakeQrdApi silent;
    FunctionByQRDSdk late(silent);
    std::thread waiter([&] { result = late.init(); });
    while (clock.blockedSleepers() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    clock.advance(std::chrono::milliseconds(FunctionByQRDSdk::DEFAULT_BOOT_WAIT_TIME_MS));
    waiter.join();
    EXPECT_FALSE(result);
    platform::setClock(nullptr);
}

TEST_F(Handlers, RebootThroughTheLibraryWaitsTwoSecondsOfTheClock) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    QRDPDMessage::__QRDPDMsgData record;
    record.msgType = QRDPD_MSG_REBOOT;
    record.data = "{}";
    context.publishSync(record);
    EXPECT_EQ(record.data, "{}");
    while (clock.blockedSleepers() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(fake.count("reboot"), 0);
    clock.advance(std::chrono::milliseconds(2000));
    for (int i = 0; i < 2000 && fake.count("reboot") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(fake.count("reboot"), 1);
    platform::setClock(nullptr);
}

TEST_F(Handlers, ScreenAndProcessorQueries) {
    fake.haveBasic = true;
    fake.basic.type = 0x00020005;
    fake.basic.majorVersion = 1;
    fake.basic.minorVersion = 0;
    std::strcpy(fake.basic.name, "Proc\xff");
    auto info = send(QRDPD_MSG_GET_PROCESS_BASIC_INFO, GetProcessBasicInfoRequest()).output_msg();
    EXPECT_EQ(info.prc_type(), std::to_string(0x00020005));
    EXPECT_EQ(info.main_version(), "1.0");
    EXPECT_EQ(info.prc_name(), "Proc\xEF\xBF\xBD");
    EXPECT_TRUE(info.ip_addr().empty());
    fake.haveBasic = false;
    fake.haveNet = true;
    fake.net.ipAddress = 0xC0A80101;
    info = send(QRDPD_MSG_GET_PROCESS_BASIC_INFO, GetProcessBasicInfoRequest()).output_msg();
    EXPECT_TRUE(info.prc_name().empty());
    EXPECT_EQ(info.ip_addr(), "192.168.1.1");

    fake.colors[2] = {9999, 1, 6500};
    fake.states[2] = {1, 1, 4};
    fake.edids[2] = {1920, 1080};
    SVScreenGroupNameInfo name{};
    name.groupId = 0;
    std::strcpy(name.name, "Front");
    fake.names[0] = name;
    GetScreenBasicInfoRequest one;
    one.mutable_input_msg()->set_og_id(2);
    auto group = send(QRDPD_MSG_GET_OG_BASIC_INFO, one);
    EXPECT_EQ(group.common_output_msg().code(), 20000);
    EXPECT_EQ(group.output_msg().og_id(), -1);  // no name record
    EXPECT_EQ(group.output_msg().brightness(), 99);
    EXPECT_TRUE(group.output_msg().lock_screen());
    EXPECT_EQ(group.output_msg().width(), 1920);
    one.mutable_input_msg()->set_og_id(5);
    group = send(QRDPD_MSG_GET_OG_BASIC_INFO, one);
    EXPECT_EQ(group.common_output_msg().code(), 20201);
    EXPECT_FALSE(group.has_output_msg());

    fake.setGroups({2, 0});
    auto all = send(QRDPD_MSG_GET_ALL_OG_BASIC_INGO, GetAllScreenBasicInfoRequest()).output_msg();
    ASSERT_EQ(all.screen_basic_info_list_size(), 2);
    EXPECT_EQ(all.screen_basic_info_list(0).og_id(), 0);  // group 2 has no name record: og_id stays 0
    EXPECT_EQ(all.screen_basic_info_list(1).og_id(), 0);
    EXPECT_EQ(all.screen_basic_info_list(1).og_name(), "Front");

    GetScreenColorTemperatureRequest color;
    color.mutable_input_msg()->set_og_id(2);
    auto temperature = send(QRDPD_MSG_GET_OG_COLOR_TEMPERATURE, color).output_msg();
    EXPECT_EQ(temperature.color_temperature(), 6500);
    EXPECT_TRUE(temperature.enable());
    GetScreenLockRequest lock;
    lock.mutable_input_msg()->set_og_id(7);
    auto locked = send(QRDPD_MSG_GET_OG_SCREEN_LOCK, lock).output_msg();
    EXPECT_EQ(locked.og_id(), 7);
    EXPECT_FALSE(locked.flag());
}

TEST_F(Handlers, OutputsAndReceiverCardsFromTheLibrary) {
    start(38);
    SGroupOutputCoordinateInfo output{};
    output.outputIndex = 1;
    output.slotNum = 3;
    output.sourceIndex = 2;
    output.width = 512;
    SGroupOutputCoordinateInfo unknownPort = output;
    unknownPort.sourceIndex = -1;
    fake.outputs = {output, unknownPort};
    ::SRcvCardInfo card{};
    card.powerStatus = 0x7C;
    card.totalPackets = 12;
    ::SRcvCardInfo weak{};
    weak.index = 1;
    weak.powerStatus = 0x04;
    fake.cards[302] = {card, weak};

    GetOutputCoordinateInfoRequest coordinates;
    auto out = send(QRDPD_MSG_GET_OG_OUTPUT_INFO, coordinates).output_msg();
    ASSERT_EQ(out.port_outputcoordinate_info_size(), 2);
    EXPECT_EQ(out.port_outputcoordinate_info(0).width(), 512u);
    EXPECT_EQ(out.port_outputcoordinate_info(0).isconnect(), 1u);
    EXPECT_EQ(fake.count("netPort:3:2"), 1);

    auto receivers = send(QRDPD_MSG_GET_OG_RECEIVER_INFO, GetReceiverInfoRequest()).output_msg();
    ASSERT_EQ(receivers.port_info_size(), 2);
    const auto& port = receivers.port_info(0);
    EXPECT_EQ(port.port_mark().board_id(), 3);
    EXPECT_EQ(port.port_mark().interface_id(), 2);
    EXPECT_TRUE(port.port_mark().board_type().empty());
    ASSERT_EQ(port.rcv_card_info_size(), 2);
    const auto& a = port.rcv_card_info(0);
    EXPECT_EQ(a.port_index(), 302);
    EXPECT_TRUE(a.is_power1_normal() && a.is_power2_normal() && a.is_power3_normal() &&
                a.is_power4_normal() && a.is_power5_normal());
    EXPECT_EQ(a.total_pack_count(), "12");
    const auto& b = port.rcv_card_info(1);
    EXPECT_TRUE(b.is_power1_normal());
    EXPECT_FALSE(b.is_power2_normal() || b.is_power3_normal() || b.is_power4_normal() ||
                 b.is_power5_normal());
    // A port the library cannot place lists no cards, never those of port 0.
    EXPECT_EQ(receivers.port_info(1).rcv_card_info_size(), 0);
    EXPECT_EQ(receivers.port_info(1).port_mark().board_index(), 1);
}
