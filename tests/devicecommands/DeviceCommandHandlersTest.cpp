#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "boards/ChassisFixture.h"
#include "boards/FpgaStandIns.h"
#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "core/vprotocal/hta_frame/FactoryResetResend.h"
#include "core/vprotocal/hta_frame/htaframe0041_0.h"
#include "devicecommands/DeviceCommandFrames.h"
#include "hostlink/LoopSupport.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/paramStore/SStoreParamItem.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CSecurityData.h"
#include "module/eventCenter/EventMsgCenterManager.h"
#include "module/subBoard/previewBoard/CPreviewFrames.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "support/CapturedLog.h"

using namespace devcmd;

namespace {

// Save requests as the save thread would receive them.
class SaveRecorder : public ISaveParamSink {
  public:
    void setParamItemNew(const SStoreParamItem& item) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        items.push_back(item);
    }
    std::vector<SStoreParamItem> taken() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return items;
    }
    std::vector<SStoreParamItem> items;

  private:
    std::mutex m_mutex;
};

// The running device's data over a fixture chassis, with the pushes and saves of the commands
// caught before they would leave.
struct DeviceCommands : FpgaFrameFixture {
    std::unique_ptr<CActiveUploadDataThread> pushes;
    SaveRecorder saves;

    void SetUp() override {
        FpgaFrameFixture::SetUp();
        pushes = std::make_unique<CActiveUploadDataThread>();
        setSaveParamSink(&saves);
    }
    void TearDown() override {
        setSaveParamSink(nullptr);
        pushes.reset();
        FpgaFrameFixture::TearDown();
    }

    // Runs one command through the handler object the parser would use.
    FrameList run(const HostFrame& frame) {
        char name[32];
        const auto bytes = frame.bytes();
        std::snprintf(name, sizeof(name), "CHostToArmFrame%02x%02x%02x", bytes[1], bytes[0], bytes[2]);
        auto* handler = CObjectFactory::getUniqueObject<CHostToArmFrame00*>(name);
        EXPECT_NE(handler, nullptr) << name;
        if (handler == nullptr) {
            return {};
        }
        handler->setFrameWrapper(frame.wrapper());
        return handler->process();
    }
    std::vector<std::string> pushNames() {
        std::vector<std::string> names;
        for (const auto& p : pushes->pendingPushes()) {
            names.push_back(p->getClassName());
        }
        return names;
    }
    static uint16_t statusOf(const FrameList& answers) {
        return answers.size() == 1 && answers[0]->bufferSize >= 22
                   ? bytes::getLE16(answers[0]->data.get() + 20)
                   : 0xFFFF;
    }
};

TEST_F(DeviceCommands, StaticNetworkSettingIsAppliedSavedAtOnceAndPushedThreeSecondsLater) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    platform::emulatedCommandRunner().clearRecords();
    std::vector<uint8_t> request(32, 0);
    request[0] = 0;
    const uint8_t address[] = {10, 1, 2, 30};
    const uint8_t mask[] = {255, 255, 0, 0};
    const uint8_t gateway[] = {10, 1, 0, 1};
    std::copy(std::begin(address), std::end(address), request.begin() + 1);
    std::copy(std::begin(mask), std::end(mask), request.begin() + 5);
    std::copy(std::begin(gateway), std::end(gateway), request.begin() + 9);
    bytes::putLE16(request.data() + 13, 9999);
    std::fill(request.begin() + 15, request.begin() + 26, 0x5A);
    const auto eventsBefore = EventMsgCenterManager::getInstance().getProcessIpChanges().size();

    std::thread handler([&] { run(command("001000", request, 0)); });
    // Applying the address takes a second of the device's clock.
    ASSERT_TRUE(looptest::waitFor([&] { return clock.blockedSleepers() == 1; }));
    clock.advance(std::chrono::seconds(1));
    handler.join();

    const tagSNetworkSetting stored = helper->getBasicData()->GetDeviceNetWork();
    EXPECT_EQ(stored.getIPString(), "10.1.2.30");
    EXPECT_TRUE(std::all_of(stored.further.begin(), stored.further.begin() + 6, [](uint8_t b) {
        return b == 0;
    })) << "a host never sets the MAC";
    EXPECT_TRUE(
        std::all_of(stored.further.begin() + 6, stored.further.end(), [](uint8_t b) { return b == 0x5A; }));
    const auto intents = platform::emulatedCommandRunner().records();
    EXPECT_TRUE(std::any_of(intents.begin(), intents.end(), [](const std::vector<std::string>& argv) {
        return std::find(argv.begin(), argv.end(), "10.1.2.30") != argv.end() ||
               std::any_of(argv.begin(), argv.end(),
                           [](const std::string& a) { return a.find("10.1.2.30") != std::string::npos; });
    })) << "the interface is configured with the new address";
    const auto taken = saves.taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].m_bImmediately);
    EXPECT_EQ(taken[0].m_params.count(helper->getBasicData()), 1u);
    const auto events = EventMsgCenterManager::getInstance().getProcessIpChanges();
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back().second, "10.1.2.30");

    ASSERT_TRUE(looptest::waitFor([&] { return clock.blockedSleepers() == 1; }));
    clock.advance(std::chrono::milliseconds(2900));
    ASSERT_TRUE(looptest::waitFor([&] { return clock.blockedSleepers() == 1; }));
    EXPECT_TRUE(pushNames().empty()) << "not before three seconds";
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(looptest::waitFor([&] { return pushNames() == std::vector<std::string>{"CUpload0061"}; }));
    platform::setClock(nullptr);
}

TEST_F(DeviceCommands, UnusableNetworkSettingsAreRefusedAndChangeNothing) {
    const tagSNetworkSetting before = helper->getBasicData()->GetDeviceNetWork();
    struct Case {
        const char* what;
        std::vector<uint8_t> address, mask;
    } cases[] = {
        {"zero address", {0, 0, 0, 0}, {255, 255, 255, 0}},
        {"limited broadcast", {255, 255, 255, 255}, {255, 255, 255, 0}},
        {"subnet broadcast", {192, 168, 7, 255}, {255, 255, 255, 0}},
        {"holes in the mask", {192, 168, 7, 5}, {255, 0, 255, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> request(32, 0);
        std::copy(c.address.begin(), c.address.end(), request.begin() + 1);
        std::copy(c.mask.begin(), c.mask.end(), request.begin() + 5);
        EXPECT_EQ(statusOf(run(command("001000", request))), 10) << c.what;
    }
    EXPECT_EQ(statusOf(run(command("001000", std::vector<uint8_t>(31, 1)))), 10) << "short request";
    EXPECT_EQ(helper->getBasicData()->GetDeviceNetWork(), before);
    EXPECT_TRUE(saves.taken().empty());
}

TEST_F(DeviceCommands, ClockOutsideTheCalendarIsRefused) {
    auto clockRequest = [](uint16_t year, uint8_t month, uint8_t day, uint8_t hour) {
        std::vector<uint8_t> r(7, 0);
        bytes::putLE16(r.data(), year);
        r[2] = month;
        r[3] = day;
        r[4] = hour;
        return r;
    };
    // The enciphered form is the only one the header takes; the date check follows it.
    for (const auto& r :
         {clockRequest(2024, 13, 1, 0), clockRequest(2023, 2, 29, 0), clockRequest(2024, 4, 31, 0),
          clockRequest(2024, 1, 1, 24), clockRequest(1969, 1, 1, 0)}) {
        HostFrame f = command("001600", r, kAnswerWanted | kEnciphered);
        auto b = f.bytes();
        std::vector<uint8_t> region(b.begin() + 16, b.end());
        region.resize(16, 0);
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < region.size(); ++i) {
            sum = static_cast<uint8_t>(sum + region[i]);
        }
        region.back() = sum;
        CAES().EnAes(region.data(), 16);
        f.payload = region;
        EXPECT_EQ(statusOf(run(f)), 10);
    }
    EXPECT_TRUE(pushNames().empty());
}

TEST_F(DeviceCommands, FactoryResetStoresTheSetThatEveryLaterResendSendsAgain) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    run(command("005100", {0x09, 0, 0, 0}, 0));
    EXPECT_EQ(factoryResetResend::kinds().size(), 55u);
    // The reset worker reports a row a second; it ends by asking to save the device data.
    const auto saved = [&] {
        for (const auto& item : saves.taken()) {
            if (item.m_params.count(helper.get()) != 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(looptest::waitFor([&] {
        if (clock.blockedSleepers() > 0) {
            clock.advance(std::chrono::seconds(1));
        }
        return saved();
    }));
    platform::setClock(nullptr);
    EXPECT_FALSE(helper->getDevicesWorkStatus(EDeviceWorkStatus_FactoryReset));
    addBackBoard();
    auto* card = chassis->add(new StandInNetCard(0x1010, {0, 0, 1, 1}));
    makeGroup(1, {{card->getBoardKey(), 0}});
    makeGroup(2, {{card->getBoardKey(), 2}});
    drainFrames();
    run(command("005200", {}, 0));
    EXPECT_FALSE(drainFrames().empty()) << "the stored kinds reach the FPGA";
    run(command("005200", {}, 0));
    EXPECT_FALSE(drainFrames().empty()) << "and again with every later resend";
    EXPECT_EQ(factoryResetResend::kinds().size(), 55u) << "a resend leaves the stored set as it was";
}

TEST_F(DeviceCommands, InputGroupEntriesAreReadAsTheRequestHoldsThem) {
    uint8_t id = 0;
    ASSERT_TRUE(helper->getBasicData()->NewInputGroup(id));
    // 005f07 with 12-byte entries: signal source from byte 8, no camera, stepping 12 bytes.
    std::vector<uint8_t> request(8 + 8 + 2 * 12, 0);
    request[0] = id;
    bytes::putLE32(request.data() + 4, 8);
    request[8] = 3;  // three promised, two present
    bytes::putLE32(request.data() + 12, 12);
    for (int i = 0; i < 2; ++i) {
        uint8_t* e = request.data() + 16 + i * 12;
        bytes::putLE16(e, static_cast<uint16_t>(0x1001 + i));
        e[2] = 17;
        e[5] = static_cast<uint8_t>(i);
        e[8] = 4;
    }
    run(command("005f07", request, 0));
    tagSInputGroup group;
    ASSERT_TRUE(helper->getBasicData()->GetInputGroup(id, group));
    ASSERT_EQ(group.inputs.size(), 2u) << "the missing third entry is not invented";
    EXPECT_EQ(group.inputs[1].slot, 0x1002);
    EXPECT_EQ(group.inputs[1].signalSource, 4);
    EXPECT_EQ(group.inputs[1].ipcId, 0u);
    EXPECT_EQ(pushNames(), (std::vector<std::string>{"CUpload007b", "CUpload35b1"}));

    // A head length near 4 GiB cannot wrap back into the request.
    bytes::putLE32(request.data() + 4, 0xFFFFFFF8u);
    run(command("005f07", request, 0));
    ASSERT_TRUE(helper->getBasicData()->GetInputGroup(id, group));
    EXPECT_TRUE(group.inputs.empty());
}

TEST_F(DeviceCommands, NetportGroupNamesOfTheLengthForm) {
    std::vector<uint8_t> request(4, 0);
    bytes::putLE32(request.data(), 3);  // three promised, one present
    const std::string name(40, 'n');
    std::vector<uint8_t> entry(12, 0);
    bytes::putLE32(entry.data(), static_cast<uint32_t>(8 + name.size()));
    bytes::putLE32(entry.data() + 4, 5);
    bytes::putLE32(entry.data() + 8, static_cast<uint32_t>(name.size()));
    request.insert(request.end(), entry.begin(), entry.end());
    request.insert(request.end(), name.begin(), name.end());
    run(command("005b00", request, 0x00));
    tagSNetportGroups groups;
    helper->getBasicData()->GetNetPortGroups(groups);
    EXPECT_EQ(groups.groups[5].name.str(), std::string(32, 'n'));
    EXPECT_EQ(groups.groups[0].name.str(), "") << "no empty entries read past the request";
}

TEST_F(DeviceCommands, FlashDataBeyondTheRecordIsRefused) {
    // A board behind the slot: the flash builder names it when the request reaches it.
    auto flash = [&](uint16_t length, uint8_t boardType) {
        std::vector<uint8_t> request(54 + 1032, 0);
        bytes::putLE16(request.data(), 0x1001);
        request[2] = boardType;
        bytes::putLE16(request.data() + 52, length);
        CapturedLog log;
        run(command("009e03", request, 0));
        return !log.contains("refused");
    };
    EXPECT_TRUE(flash(1032, 17));
    EXPECT_FALSE(flash(1033, 17)) << "the record holds 1032 data bytes";
    EXPECT_FALSE(flash(16, 0)) << "board type 0";
}

class VersionReceiver : public IH2A004100Notify {
  public:
    bool setVersionNotify(const tagSSetFrontPanelVersionInfo& info) override {
        seen.push_back(info.chipType());
        return true;
    }
    std::vector<uint8_t> seen;
};

TEST_F(DeviceCommands, VersionReportsReachEveryReceiverInPriorityOrder) {
    VersionReceiver late;
    VersionReceiver early;
    CHostToArmFrame004100::receiverList()->AttachReceiver(&late, 5);
    CHostToArmFrame004100::receiverList()->AttachReceiver(&early, 1);
    CHostToArmFrame004100::receiverList()->AttachReceiver(&early, 1);
    std::vector<uint8_t> record(64, 0);
    record[0] = 3;  // no board of this chip type
    run(command("004100", record, 0));
    EXPECT_EQ(early.seen, std::vector<uint8_t>{3});
    EXPECT_EQ(late.seen, std::vector<uint8_t>{3});
    EXPECT_TRUE(pushNames().empty()) << "no board addressed, nothing pushed";
    CHostToArmFrame004100::receiverList()->DetachReceiver(&late);
    CHostToArmFrame004100::receiverList()->DetachReceiver(&early);
}

TEST_F(DeviceCommands, PreviewClientsGetTheWholePreviewSetUpOnceParametersAreReady) {
    const size_t before = previewFrames::sends().size();
    std::vector<uint8_t> declare(5, 0);
    declare[0] = 14;
    run(command("008200", declare, 0));
    EXPECT_EQ(previewFrames::sends().size(), before) << "not before the parameters are ready";
    helper->SetDeviceParamReady(1);
    run(command("008200", declare, 0));
    const auto sends = previewFrames::sends();
    const std::vector<std::string> expected = {
        "setPreviewEchoMode", "setPreviewSample", "sendPreviewLayout",  "sendDisplayMode 255",
        "setPortDisplayMode", "setPortAllLayers", "setPortDisplayLogo", "setEchoSample 1",
        "setEchoParam",       "sendEchoLayout 1", "sendEchoName"};
    ASSERT_EQ(sends.size(), before + expected.size());
    EXPECT_EQ(std::vector<std::string>(sends.begin() + static_cast<long>(before), sends.end()), expected);
}

TEST_F(DeviceCommands, SystemImageIsHandedOverOnlyWhenItIsAZipInAClosedFolder) {
    platform::emulatedCommandRunner().clearRecords();
    const std::string dir = root("/data/local/frontBoardImageUpgrade");
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/RkImg.zip") << "not a zip";
    run(command("00a104", {}, 0));
    EXPECT_TRUE(platform::emulatedCommandRunner().records().empty());

    // A zip archive as an outside writer makes it.
    const std::string zip = "python3 -c \"import zipfile;z=zipfile.ZipFile('" + dir +
                            "/RkImg.zip','w');z.writestr('update.img','x'*300);z.close()\"";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    std::filesystem::permissions(dir, std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    run(command("00a104", {}, 0));
    EXPECT_TRUE(platform::emulatedCommandRunner().records().empty()) << "others may write the folder";

    std::filesystem::permissions(dir, std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    run(command("00a104", {}, 0));
    const auto records = platform::emulatedCommandRunner().records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"pm", "enable", "android.rockchip.update.service"}));
    EXPECT_EQ(records[1].back(), "/data/local/frontBoardImageUpgrade/RkImg.zip");
}

TEST_F(DeviceCommands, UsbDiskRequestsReachTheirReceiversOneAtATime) {
    auto toDevice = [](uint8_t op, uint8_t fileType, std::vector<uint8_t> subMsg) {
        std::vector<uint8_t> r(24, 0);
        r[0] = fileType;
        r[2] = 5;  // file index
        r[3] = op;
        bytes::putLE16(r.data() + 4, static_cast<uint16_t>(subMsg.size()));
        r.insert(r.end(), subMsg.begin(), subMsg.end());
        return r;
    };
    struct Case {
        std::vector<uint8_t> request;
        const char* line;
    } cases[] = {
        {toDevice(0, 1, {5, 0}), "CUDiskUpgrade loadUpgradeFile : submsg len check error"},
        {toDevice(0, 1, {6, 0, 1}), "CUDiskUpgrade paramCheck failed!!!"},
        {toDevice(0, 1, {5, 0, 1}), "CUDiskUpgrade: prepare file 5 of type 1"},
        {toDevice(1, 3, {}), "wrong upgrade fileType 3"},
        {toDevice(2, 1, {}), "file type is wrong"},
        {toDevice(2, 0, std::vector<uint8_t>(2048, 0)),
         "UDiskFileToDevice : buffer is is less than input msg"},
    };
    for (const auto& c : cases) {
        CapturedLog log;
        run(command("000301", c.request, 0));
        EXPECT_TRUE(looptest::waitFor([&] { return log.contains(c.line); })) << c.line;
    }
    std::vector<uint8_t> toUDisk(104, 0);
    toUDisk[0] = 3;
    toUDisk[2] = 2;
    CapturedLog log;
    run(command("000302", toUDisk, 0));
    EXPECT_TRUE(looptest::waitFor([&] { return log.contains("CUDiskBackUpFile: export backup"); }));
}

class StandInBoard : public CSubBoardSimulator {
  public:
    StandInBoard(uint16_t slot, uint8_t type, EBoardSET family)
        : CSubBoardSimulator(slot, static_cast<ESubBoardID>(type), family, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(type), family, 1);
    }
};

TEST_F(DeviceCommands, ErrorCodesAreResetOnTheListedOrOnEveryOutputAndPreviewBoard) {
    chassis->add(new StandInBoard(0x1008, 128, EBoardSET_Output));
    chassis->add(new StandInBoard(0x1009, 128, EBoardSET_Output));
    chassis->add(new StandInBoard(0x00E0, 0xC1, EBoardSET_Preview));
    chassis->add(new StandInBoard(0x1000, 1, EBoardSET_Input));
    auto resets = [&](std::vector<uint8_t> request) {
        CapturedLog log;
        run(command("005e01", std::move(request), 0));
        return std::make_pair(log.count("lst size = 1"), log.lines());
    };
    std::vector<uint8_t> all(8, 0);
    bytes::putLE16(all.data(), 0xFFFF);
    const auto everything = resets(all);
    EXPECT_EQ(everything.first, 3u) << "both output boards and the preview board, not the input board";
    EXPECT_TRUE(std::any_of(everything.second.begin(), everything.second.end(), [](const std::string& l) {
        return l.find("aim reset size 65535 ,actual reset size 3") != std::string::npos;
    }));

    std::vector<uint8_t> listed(8 + 8, 0);
    bytes::putLE16(listed.data(), 2);  // two promised, one present
    bytes::putLE16(listed.data() + 8, 0x1009);
    listed[10] = 128;
    EXPECT_EQ(resets(listed).first, 1u);
    EXPECT_EQ(resets(std::vector<uint8_t>(8, 0)).first, 0u) << "a count of 0 resets nothing";
}

// Each command that changes the device data: the pushes its change sends (in order) and how it
// is saved; the same command again changes nothing, so it pushes and saves nothing.
TEST_F(DeviceCommands, ChangesArePushedAndSavedOnceAndRepeatsAreQuiet) {
    ASSERT_TRUE(helper->getBasicData()->loadParamFromJson(
        {{"input_bind",
          {{{"bind_id", 4}, {"bind_name", "wall"}}, {{"bind_id", 6}, {"bind_name", "desk"}}}}}));
    std::vector<uint8_t> binding(27 + 24, 0);
    binding[0] = 4;
    binding[1] = 1;
    bytes::putLE32(binding.data() + 7, 1920);
    bytes::putLE16(binding.data() + 27, 0x1001);
    std::vector<uint8_t> edid(269, 0);
    bytes::putLE16(edid.data() + 3, 60);
    edid[13] = 0x00;
    edid[14] = 0xFF;
    std::vector<uint8_t> serial(32, 0x31);
    std::vector<uint8_t> productName(17, 0);
    putText(productName, 0, "Lumo");
    std::vector<uint8_t> productName3(4 + 5, 0);
    bytes::putLE32(productName3.data(), 5);
    putText(productName3, 4, "Lumo5");
    std::vector<uint8_t> oldName(64, 0);
    putText(oldName, 0, "Stage");
    enum class Save { None, Deferred, Immediate, Notified };
    struct Case {
        const char* code;
        std::vector<uint8_t> payload;
        std::vector<std::string> pushes;
        Save save;
        bool repeatQuiet;
    } cases[] = {
        {"001100", oldName, {"CUpload0060"}, Save::Deferred, true},
        {"001500", nameRequest("Front of house"), {"CUpload0060", "CUpload30b1"}, Save::Deferred, true},
        {"001300", loginRecord("stage", "pw"), {"CUpload0060"}, Save::Deferred, true},
        {"001900", serial, {"CUpload0067"}, Save::Notified, true},
        {"001e01", {1}, {"CUpload007e", "CUpload31b1"}, Save::Notified, true},
        {"001e02", productName, {"CUpload007e", "CUpload31b1"}, Save::Notified, true},
        {"001e03", productName3, {"CUpload007e", "CUpload31b1"}, Save::Immediate, true},
        {"006b01", {0}, {"CUpload0067"}, Save::Immediate, true},
        {"006b02", {1}, {"CUpload0067"}, Save::Immediate, true},
        {"006500", edid, {"CUpload006b"}, Save::Deferred, true},
        {"006602", {6}, {"CUpload0082"}, Save::Immediate, true},
        // Every accepted binding setting counts as a change.
        {"006603", binding, {"CUpload007a"}, Save::Immediate, false},
        // Last: once login is required, these frames (no connection, as UDP senders) are refused.
        {"001200", {1}, {"CUpload0060"}, Save::Deferred, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (int round = 0; round < 2; ++round) {
            const size_t savesBefore = saves.taken().size();
            const size_t pushesBefore = pushes->pendingPushes().size();
            const auto answers = run(command(c.code, c.payload));
            if (!(round == 1 && std::string(c.code) == "001200")) {
                EXPECT_TRUE(answers.empty()) << "none of them answers";
            } else {
                EXPECT_EQ(statusOf(answers), 10);
            }
            const auto names = pushNames();
            const std::vector<std::string> added(names.begin() + static_cast<long>(pushesBefore),
                                                 names.end());
            const auto taken = saves.taken();
            const bool quiet = round == 1 && c.repeatQuiet;
            if (round == 1 && std::string(c.code) == "001200") {
                EXPECT_TRUE(added.empty()) << "refused: the sender has not logged in";
                continue;
            }
            EXPECT_EQ(added, quiet ? std::vector<std::string>{} : c.pushes);
            if (quiet || c.save == Save::None) {
                EXPECT_EQ(taken.size(), savesBefore);
                continue;
            }
            ASSERT_EQ(taken.size(), savesBefore + 1);
            EXPECT_EQ(taken.back().m_bImmediately, c.save == Save::Immediate);
        }
    }
    EXPECT_EQ(helper->getBasicData()->GetDeviceName(), "Front of house");
    tagSInputBinding wall;
    ASSERT_TRUE(helper->getBasicData()->GetInputBinding(4, wall));
    EXPECT_EQ(wall.geometry.width, 1920u);
    ASSERT_EQ(wall.ports.size(), 1u);
    EXPECT_EQ(wall.ports[0].slot, 0x1001);
    EXPECT_EQ(helper->getSecurityData()->GetCustomProductType().name, "Lumo5");
}

}  // namespace
