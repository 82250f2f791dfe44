#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "module/selfCheck/CSelfCheckManager.h"
#include "module/subBoard/voltageMonitor/voltageMonitor.h"
#include "platform/ByteOrder.h"
#include "runtime/messager/SelfMessager.h"
#include "platform/AtomicFile.h"
#include "platform/emu/ChassisDescription.h"
#include "platform/emu/EmulatedBoards.h"
#include "support/TempDeviceRoot.h"

namespace {

const char* kConfig = R"({"VolMonitor_subboard": [
  {"VolMonitor_subboardID": 1, "VolMonitor_voltageInfo": [
     {"VolMonitor_voltageName": "12V", "VolMonitor_voltageMax": 13.2, "VolMonitor_voltageMin": 10.8, "VolMonitor_dataOffset": 32},
     {"VolMonitor_voltageName": "bad", "VolMonitor_voltageMax": "13", "VolMonitor_voltageMin": 1, "VolMonitor_dataOffset": 34},
     {"VolMonitor_voltageName": "5V", "VolMonitor_voltageMax": 5.5, "VolMonitor_voltageMin": 4, "VolMonitor_dataOffset": 34}]},
  {"VolMonitor_subboardID": 2, "VolMonitor_voltageInfo": [
     {"VolMonitor_voltageName": "old", "VolMonitor_voltageMax": 1, "VolMonitor_voltageMin": 0, "VolMonitor_dataOffset": 32}]},
  {"VolMonitor_subboardID": 2, "VolMonitor_voltageInfo": [
     {"VolMonitor_voltageName": "3V3", "VolMonitor_voltageMax": 3.6, "VolMonitor_voltageMin": 3.0, "VolMonitor_dataOffset": 32},
     {"VolMonitor_voltageName": "far", "VolMonitor_voltageMax": 3.6, "VolMonitor_voltageMin": 3.0, "VolMonitor_dataOffset": 40}]},
  {"VolMonitor_subboardID": 3, "VolMonitor_voltageInfo": []}
]})";

// One board record: 32-byte common part, then board data carrying the readings.
std::vector<uint8_t> record(uint16_t slot, uint8_t boardType, uint16_t infoType,
                            const std::vector<uint8_t>& boardData) {
    std::vector<uint8_t> r(32, 0);
    bytes::putLE16(r.data(), static_cast<uint16_t>(32 + boardData.size()));
    bytes::putLE16(r.data() + 2, slot);
    bytes::putLE16(r.data() + 6, infoType);
    r[8] = boardType;
    bytes::putLE16(r.data() + 30, static_cast<uint16_t>(boardData.size()));
    r.insert(r.end(), boardData.begin(), boardData.end());
    return r;
}

std::vector<uint8_t> packet(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> p(24, 0);
    p[16] = 0x0a;
    size_t sum = 0;
    for (const auto& r : records) {
        p.insert(p.end(), r.begin(), r.end());
        sum += r.size();
    }
    bytes::putLE16(p.data() + 22, static_cast<uint16_t>(sum));
    return p;
}

class VoltageCheck : public ::testing::Test {
  protected:
    void SetUp() override { m_root.writeFile(CVoltageMonitor::kConfigFile, kConfig); }
    TempDeviceRoot m_root;
};

}  // namespace

TEST(VoltageReading, RawToVolts) {
    EXPECT_DOUBLE_EQ(CVoltageMonitor::rawToVolts(0x800C), 12.5);
    EXPECT_DOUBLE_EQ(CVoltageMonitor::rawToVolts(0x0005), 5.0);
}

TEST_F(VoltageCheck, ConfigSkipsBadEntriesAndLaterBoardEntryWins) {
    CVoltageMonitor monitor(nullptr);
    auto config = monitor.LoadConfigFromFile();
    ASSERT_EQ(config.size(), 2u);  // board 3 has no valid item
    ASSERT_EQ(config[1].size(), 2u);
    EXPECT_EQ(config[1][0].name, "12V");
    EXPECT_EQ(config[1][1].name, "5V");
    EXPECT_EQ(config[1][1].oscillation, 5);
    EXPECT_EQ(config[2][0].name, "3V3");

    EXPECT_TRUE(monitor.RegisterBoard(SBoard(0x1000, static_cast<ESubBoardID>(1))));
    EXPECT_FALSE(monitor.RegisterBoard(SBoard(0x1000, static_cast<ESubBoardID>(1))));
    EXPECT_FALSE(monitor.RegisterBoard(SBoard(0x1001, static_cast<ESubBoardID>(9))));
    VoltageTable table;
    EXPECT_TRUE(monitor.GetAllVoltages(table));
    EXPECT_EQ(table.size(), 1u);
}

TEST_F(VoltageCheck, PacketsUpdateTheBoardOfTheFirstRecord) {
    CVoltageMonitor monitor(nullptr);
    SBoard board(0x1000, static_cast<ESubBoardID>(1));
    ASSERT_TRUE(monitor.RegisterBoard(board));
    // First record without readings (a fan record), second with infoType 5: readings at record
    // offsets 32 and 34 of the second record, filed under the first record's board.
    auto p = packet({record(0x1000, 1, 1, {0, 0, 0, 0}), record(0x1000, 1, 5, {0x0C, 0x80, 0x05, 0x00})});
    EXPECT_TRUE(monitor.parseFrame(p.data(), p.size()));
    std::vector<tagVoltageItem> items;
    ASSERT_TRUE(monitor.GetVoltages(board, items));
    EXPECT_DOUBLE_EQ(items[0].currentVoltage, 12.5);
    EXPECT_DOUBLE_EQ(items[1].currentVoltage, 5.0);

    // Too short for its sumDataLen, or a record longer than what remains: ignored.
    auto cut = p;
    cut.pop_back();
    EXPECT_FALSE(monitor.parseFrame(cut.data(), cut.size()));
    auto liar = p;
    bytes::putLE16(liar.data() + 24, 500);
    EXPECT_FALSE(monitor.parseFrame(liar.data(), liar.size()));
    EXPECT_FALSE(monitor.parseFrame(p.data(), 10));
}

TEST_F(VoltageCheck, ItemBeyondTheRecordStopsTheUpdateThere) {
    CVoltageMonitor monitor(nullptr);
    SBoard board(0x1002, static_cast<ESubBoardID>(2));
    ASSERT_TRUE(monitor.RegisterBoard(board));
    // Record of 34 bytes: the item at offset 32 fits exactly, the one at 40 does not.
    auto r = record(0x1002, 2, 4, {0x03, 0x4D});
    EXPECT_TRUE(monitor.UpdateVoltages(board, r.data(), r.size()));
    std::vector<tagVoltageItem> items;
    ASSERT_TRUE(monitor.GetVoltages(board, items));
    EXPECT_NEAR(items[0].currentVoltage, 3.0 + 0x4D / 256.0, 1e-12);
    EXPECT_DOUBLE_EQ(items[1].currentVoltage, 0.0);
}

TEST_F(VoltageCheck, VoltageMessageIsAnsweredWithTheReport) {
    CVoltageMonitor monitor(nullptr);
    SBoard withItems(0x1000, static_cast<ESubBoardID>(1));
    ASSERT_TRUE(monitor.RegisterBoard(withItems));
    auto p = packet({record(0x1000, 1, 5, {0x0C, 0x80, 0x05, 0x00})});
    ASSERT_TRUE(monitor.parseFrame(p.data(), p.size()));

    CSelfCheckManager manager(nullptr);
    manager.setVoltageMonitorSource([&] { return &monitor; });
    manager.initSelfCheckModule();
    SelfCheckMessage::tagSelfCheckVoltageInfo msg;
    msg.voltageInfo = "stale";
    SelfMessager::publish_sync(std::string("SelfCheckVoltageInfo"), msg);
    EXPECT_EQ(
        msg.voltageInfo,
        R"({"voltageInfo":{"flag":true,"total":1,"voltageInfoLists":[{"slot":4096,"boardType":1,"count":2,)"
        R"("voltages":[{"name":"12V","maxVoltage":13.2,"minVoltage":10.8,"currentVoltage":12.5,"status":0},)"
        R"({"name":"5V","maxVoltage":5.5,"minVoltage":4.0,"currentVoltage":5.0,"status":0}]}]}})");
}

TEST_F(VoltageCheck, ReportWithoutMonitorOrBoards) {
    EXPECT_EQ(CSelfCheckManager::buildVoltageReport(nullptr), R"({"voltageInfo":{"flag":false,"total":0}})");
    CVoltageMonitor monitor(nullptr);
    EXPECT_EQ(CSelfCheckManager::buildVoltageReport(&monitor), R"({"voltageInfo":{"flag":false,"total":0}})");

    // Without a subscriber the message is left alone; the manager without a source answers too.
    CSelfCheckManager manager(nullptr);
    manager.initSelfCheckModule();
    SelfCheckMessage::tagSelfCheckVoltageInfo msg;
    SelfMessager::publish_sync(std::string("SelfCheckVoltageInfo"), msg);
    EXPECT_EQ(msg.voltageInfo, R"({"voltageInfo":{"flag":false,"total":0}})");
}

TEST(SelfCheckRoutes, WithoutCommunicationObjectRoutesAreOnlyLogged) {
    CSelfCheckManager manager(nullptr);
    int added = 0;
    manager.registerHttpApi2Server(nullptr);
    manager.registerHttpApi2Server([&](int, const std::string&, ISelfCheckManager::HttpHandler) { ++added; });
    EXPECT_EQ(added, 0);  // the engine offers no routes yet
    EXPECT_EQ(SelfCheckMessage::topicOf(0x91104), "SelfCheckVoltageInfo");
    EXPECT_EQ(SelfCheckMessage::topicOf(0x91102), "");
}

TEST(VoltageCheckOnEmulatedChassis, ReportCarriesTheBoardsVoltages) {
    TempDeviceRoot root;
    std::string config;
    // The shipped table of the checkout the tests were built from (a compiler cache may make
    // __FILE__ relative to the build folder).
    const std::string checkout = TRELLAN_TEST_SOURCE_DIR;
    ASSERT_TRUE(platform::readWholeFile(checkout + "/service/config/boardVoltage.json", config));
    root.writeFile(CVoltageMonitor::kConfigFile, config);
    CVoltageMonitor monitor(nullptr);
    auto chassis = platform::emu::ChassisDescription::defaults();
    for (const auto& card : chassis.slots) {
        monitor.RegisterBoard(
            SBoard(platform::emu::EmulatedBoards::slotOf(card), static_cast<ESubBoardID>(card.boardId)));
    }
    for (const auto& packet : platform::emu::EmulatedBoards::buildStatusReport(chassis)) {
        // The report's packets carry the FPGA frame head before the body the monitor reads.
        monitor.parseFrame(packet.data(), packet.size());
    }
    nlohmann::json report = nlohmann::json::parse(CSelfCheckManager::buildVoltageReport(&monitor));
    const auto& info = report["voltageInfo"];
    EXPECT_TRUE(info["flag"].get<bool>());
    EXPECT_EQ(info["total"], 4);
    bool sawSlot9 = false;
    for (const auto& board : info["voltageInfoLists"]) {
        if (board["slot"] == 4105) {
            sawSlot9 = true;
            EXPECT_EQ(board["boardType"], 128);
            ASSERT_EQ(board["count"], 4);
            EXPECT_EQ(board["voltages"][0]["name"], "VCC_12V");
            EXPECT_NEAR(board["voltages"][0]["currentVoltage"].get<double>(), 11.9, 1.0 / 256);
            EXPECT_NEAR(board["voltages"][3]["currentVoltage"].get<double>(), 1.0, 1.0 / 256);
        }
    }
    EXPECT_TRUE(sawSlot9);
}
