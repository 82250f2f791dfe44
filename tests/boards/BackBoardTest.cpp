#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeChassis.h"
#include "StatusFrames.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "support/TempDeviceRoot.h"

using statusframes::Record;

namespace {

struct BackBoardFixture : ::testing::Test {
    TempDeviceRoot root;
    std::unique_ptr<FakeChassis> chassis;
    CBackBoardSimulator* back = nullptr;

    void make(EDeviceID model) {
        CDifferenceTypeFactory::getInstance();  // built first: it writes the hardware model
        CDifferenceTypeFactory::updateConfigJson(model, false);
        chassis = std::make_unique<FakeChassis>(root.path() + "/store");
        chassis->setSlotConfig(
            CDifferenceTypeFactory::createDifferenceTypeObj<CDeviceSlotConfig*>("CDeviceSlotConfig"));
        CSubBoardSimulator* b = CSubBoardFactory::createSubBoardObj(
            model, kBackBoardSlot, ESubBoardID_BackBoard, EBoardSET_None, 1, nullptr);
        back = chassis->add(dynamic_cast<CBackBoardSimulator*>(b));
        ASSERT_NE(back, nullptr);
        CBackBoardSimulator::refreshCounter() = 0;
    }
    void TearDown() override {
        chassis.reset();
        CDifferenceTypeFactory::resetCacheForTest();
    }
    static Record chip0(const std::vector<uint8_t>& payload) {
        Record r;
        r.slot = kBackBoardSlot;
        r.boardType = ESubBoardID_BackBoard;
        r.chipIdx = 0;
        r.major = 1;
        r.payload = payload;
        return r;
    }
    SubBoardChangeFlags video(const Record& r) {
        auto bytes = r.bytes();
        return back->updateVideoInfo(F2A::tagSBoardInfo(bytes.data(), bytes.size()));
    }
};

TEST_F(BackBoardFixture, ChipZeroPayloadNeedsItsFullLengthAndCarriesGenlock) {
    make(EDeviceID_Varduna);
    std::vector<uint8_t> payload(358, 0);
    EXPECT_TRUE(video(chip0(payload)).empty());
    EXPECT_EQ(back->getGenlockInfo().flags, 0);
    EXPECT_EQ(back->getBoardCntAndSlot()[1], 20);  // the model's record is written even then

    payload.assign(359, 0);
    payload[8] = 1;
    bytes::putLE32(payload.data() + 9, 2500000);
    payload[38] = 7;
    auto flags = video(chip0(payload));
    EXPECT_EQ(flags.count(ESubBoardChangeFlag_Genlock), 1u);
    EXPECT_FLOAT_EQ(back->getGenlockInfo().frequency, 50.0f);
    EXPECT_FLOAT_EQ(back->getGenlockInfo().hundredths, 5000.5f);
    EXPECT_EQ(back->getOdckChip(), 7);
    EXPECT_EQ(chassis->vsyncReports, 1);
    EXPECT_TRUE(video(chip0(payload)).empty());  // unchanged genlock
    bytes::putLE32(payload.data() + 9, 0);
    video(chip0(payload));
    EXPECT_FLOAT_EQ(back->getGenlockInfo().frequency, 0.0f);
    EXPECT_FLOAT_EQ(back->getGenlockInfo().hundredths, 0.0f);
}

TEST_F(BackBoardFixture, BoardCountAndSlotRecordPerModel) {
    struct Case {
        EDeviceID model;
        std::array<uint16_t, 9> record;
    };
    for (Case c : {Case{EDeviceID_Varduna, {0, 20, 0, 4096, 4135, 4096, 4134, 0, 0}},
                   Case{EDeviceID_Vardo, {0, 10, 0, 4096, 4135, 4116, 4134, 0, 0}},
                   Case{EDeviceID_Tolvane, {0, 10, 0, 4096, 4115, 4106, 4115, 0, 0}},
                   Case{EDeviceID_Sorrine, {0, 5, 0, 4096, 4110, 4102, 4110, 0, 0}}}) {
        make(c.model);
        EXPECT_EQ(back->getBoardCntAndSlot(), (std::array<uint16_t, 9>{})) << static_cast<int>(c.model);
        video(chip0(std::vector<uint8_t>(10, 0)));
        EXPECT_EQ(back->getBoardCntAndSlot(), c.record) << static_cast<int>(c.model);
        chassis.reset();
    }
}

TEST_F(BackBoardFixture, BoardTemperaturesAndConversions) {
    struct Case {
        int16_t raw;
        uint8_t flags;
        uint16_t magnitude;
    };
    for (Case c : {Case{-5, 3, 500}, Case{0, 3, 0}, Case{45, 1, 4500}}) {
        make(EDeviceID_Varduna);
        std::vector<uint8_t> payload(359, 0);
        bytes::putLE16(payload.data() + 206, static_cast<uint16_t>(c.raw));
        auto bytes = chip0(payload).bytes();
        back->updateTemperature(F2A::tagSBoardInfo(bytes.data(), bytes.size()));
        const auto* t = back->GetChipSimluator(SAllChipIdx(4))->GetChipTempInfo();
        EXPECT_EQ(t->flags, c.flags) << c.raw;
        EXPECT_EQ(t->temperature, c.magnitude) << c.raw;
    }
    float out = -1;
    EXPECT_TRUE(CBackBoardSimulator::temperatureFpga2Rk(0x1A08, out));
    EXPECT_FLOAT_EQ(out, 26.5f);
    EXPECT_TRUE(CBackBoardSimulator::temperatureFpga2Rk(0xFF10, out));
    EXPECT_FLOAT_EQ(out, 0.0f);
    out = 9;
    EXPECT_FALSE(CBackBoardSimulator::temperatureFpga2Rk(0x7FFF, out));
    EXPECT_FLOAT_EQ(out, 9.0f);
    EXPECT_EQ(back->getChipIdxToFpga(173, 8), std::vector<uint8_t>{1});
    EXPECT_EQ(back->getChipIdxToFpga(173, 9), std::vector<uint8_t>{0});
}

TEST_F(BackBoardFixture, FanSettingsFile) {
    make(EDeviceID_Sorrine);
    nlohmann::json j;
    j["fanBoardInfoRoot"] = {
        {"fanBoardHeader", {{"fanBoardSlot", 241}, {"fanBoardType", 241}}},
        {"fanCnt", 12},
        {"fanInfoMap", {{{"fanInfoID", 0}, {"fanWebSetMode", 2}}, {{"fanWebSetMode", 3}}}}};
    EXPECT_FALSE(back->loadParamFromJson(j));
    EXPECT_EQ(back->GetFanByFansInterface(EFanType_BackPlane, 0)->GetFanWorkMode(),
              EFanClientWorkMode_Middle);
    EXPECT_EQ(back->getFanCnt(), 12);
    j["fanBoardInfoRoot"]["fanBoardHeader"]["fanBoardSlot"] = 240;
    j["fanBoardInfoRoot"]["fanInfoMap"] = {{{"fanInfoID", 1}, {"fanWebSetMode", 3}}};
    EXPECT_FALSE(back->loadParamFromJson(j));
    EXPECT_EQ(back->GetFanByFansInterface(EFanType_BackPlane, 1)->GetFanWorkMode(), EFanClientWorkMode_Auto);
    nlohmann::json out;
    back->paramToJson(out);
    EXPECT_EQ(out["fanBoardInfoRoot"]["fanInfoMap"].size(), 12u);
    EXPECT_EQ(out["fanBoardInfoRoot"]["fanInfoMap"][0]["fanWebSetMode"], 2);
}

TEST_F(BackBoardFixture, SwitchFansFollowTheirReportedSpeedOnTheFifthRecord) {
    make(EDeviceID_Varduna);
    auto* fan = back->GetFanByFansInterface(EFanType_SwitchBoard, 0);
    fan->UpdateFanRunSpeed(1000);
    std::vector<uint8_t> payload(359, 0);
    bytes::putLE32(payload.data() + 202, 1100);
    for (int i = 0; i < 5; ++i) {
        video(chip0(payload));
    }
    EXPECT_EQ(fan->GetFanRunSpeed(), 1000u);  // a difference of 100 is not enough
    bytes::putLE32(payload.data() + 202, 1101);
    for (int i = 0; i < 3; ++i) {
        video(chip0(payload));
        EXPECT_EQ(fan->GetFanRunSpeed(), 1000u) << i;
    }
    video(chip0(payload));  // the 9th record does the work again
    EXPECT_EQ(fan->GetFanRunSpeed(), 1101u);
}

TEST_F(BackBoardFixture, SixFanFrameCarriesLevelsAndChecksum) {
    make(EDeviceID_Varduna);
    auto frame = back->buildSixFanFrame();
    // Varduna has all six fan places.
    ASSERT_EQ(frame.size(), 20u + 6 * 4 + 20 + 2);
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(bytes::getLE16(frame.data() + 1), 241);
    EXPECT_EQ(frame[6], 241);
    EXPECT_EQ(bytes::getLE16(frame.data() + 14), 26 + 4 * 6);
    EXPECT_EQ(frame[16], 32);
    EXPECT_EQ(frame[18], 1);
    EXPECT_EQ(frame[19], 6);
    EXPECT_EQ(frame[21], 9);  // a new fan runs at level 9
    uint16_t sum = 0;
    for (size_t i = 0; i + 2 < frame.size(); ++i) {
        sum = static_cast<uint16_t>(sum + frame[i]);
    }
    EXPECT_EQ(bytes::getLE16(frame.data() + frame.size() - 2), sum);
}

Record fanRecord(const std::vector<std::pair<uint8_t, bool>>& entries, uint16_t speed = 2000,
                 bool dutyMode = false) {
    Record r;
    r.slot = kBackBoardSlot;
    r.boardType = ESubBoardID_BackBoard;
    r.chipIdx = 3;
    r.payload.assign(2 + 8 * entries.size(), 0);
    r.payload[0] = static_cast<uint8_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = r.payload.data() + 2 + 8 * i;
        e[0] = static_cast<uint8_t>((entries[i].first << 1) | (dutyMode ? 1 : 0));
        e[1] = entries[i].second ? 1 : 0;
        bytes::putLE16(e + 2, speed);
    }
    return r;
}

TEST_F(BackBoardFixture, SorrineFansConnectStateAgainstTheFactoryCount) {
    make(EDeviceID_Sorrine);
    std::vector<std::pair<uint8_t, bool>> entries;
    for (uint8_t i = 0; i < 14; ++i) {
        // Fans 3, 4, 7 and 9 do not report.
        entries.emplace_back(i, !(i == 3 || i == 4 || i == 7 || i == 9));
    }
    auto bytes = fanRecord(entries).bytes();
    back->updataFanInfo(F2A::tagSBoardInfo(bytes.data(), bytes.size()));
    // Twelve fans exist and eight report: the four silent ones are still counted as fitted.
    for (uint8_t i : {3, 4, 7, 9}) {
        EXPECT_EQ(back->GetFanByFansInterface(EFanType_BackPlane, i)->IsFanConnected(), EFanConnected_Yes)
            << int(i);
        EXPECT_EQ(back->GetFanByFansInterface(EFanType_BackPlane, i)->GetFanValid(), 0) << int(i);
    }
    EXPECT_EQ(back->GetFanByFansInterface(EFanType_BackPlane, 0)->GetFanRunSpeed(), 2000u);

    // Exactly 100 apart: updated.
    bytes = fanRecord(entries, 2100).bytes();
    back->updataFanInfo(F2A::tagSBoardInfo(bytes.data(), bytes.size()));
    EXPECT_EQ(back->GetFanByFansInterface(EFanType_BackPlane, 0)->GetFanRunSpeed(), 2100u);

    // The duty-cycle mode switches the control frame.
    EXPECT_EQ(back->GetSettingMode(), 0);
    bytes = fanRecord(entries, 2100, true).bytes();
    back->updataFanInfo(F2A::tagSBoardInfo(bytes.data(), bytes.size()));
    EXPECT_EQ(back->GetSettingMode(), 1);
    auto frame = back->GetFanCtrl2FpgaData();
    EXPECT_EQ(frame[7], 3);
    EXPECT_EQ(frame[17], 1);
    EXPECT_EQ(frame[19], 12);
    EXPECT_EQ(frame[20 + 4 * 3], (3 << 1));  // fan 3, run mode 0
    EXPECT_EQ(frame.size(), 20u + 12 * 4 + 22);
    auto hb = back->GetFanHeartBeatData();
    EXPECT_EQ(std::vector<uint8_t>(hb.begin() + 14, hb.begin() + 20),
              (std::vector<uint8_t>{26, 0, 32, 2, 0, 0}));
}

TEST_F(BackBoardFixture, SorrineThirteenthValidFanIsTakenAsDisconnected) {
    make(EDeviceID_Sorrine);
    std::vector<std::pair<uint8_t, bool>> entries;
    for (uint8_t i = 0; i < 13; ++i) {
        entries.emplace_back(i, true);
    }
    auto bytes = fanRecord(entries).bytes();
    back->updataFanInfo(F2A::tagSBoardInfo(bytes.data(), bytes.size()));
    EXPECT_EQ(back->GetBackBoardFansInfoPtr().size(), 12u);
    EXPECT_EQ(back->GetFanByFansInterface(EFanType_BackPlane, 11)->IsFanConnected(), EFanConnected_Yes);
}

TEST_F(BackBoardFixture, AutoBrightnessFollowsTheBackPlane) {
    make(EDeviceID_Varduna);
    auto group = chassis->groups.createOutputGroup(SScreenGroupId(1));
    auto entry = [&](uint8_t enable, uint8_t value) {
        std::vector<uint8_t> payload(359, 0);
        payload[118 + 2] = enable;
        payload[119 + 2] = value;
        payload[27 + 1] = 0x35;
        return chip0(payload);
    };
    struct Case {
        uint8_t in;
        uint8_t out;
    };
    for (Case c : {Case{0, 0}, Case{64, 8}, Case{128, 45}, Case{200, 138}, Case{255, 255}}) {
        video(entry(1, c.in));
        EXPECT_EQ(group->getColor()->getAutoBrightValue(), c.out) << static_cast<int>(c.in);
    }
    EXPECT_EQ(group->getFreqMult()->getAutoFreqMultInfo().value, 5);
    const uint32_t notifies = group->getColor()->getNotifyCount();
    video(entry(1, 255));
    EXPECT_EQ(group->getColor()->getNotifyCount(), notifies + 1);  // notified while on, changed or not
    video(entry(0, 0));
    EXPECT_EQ(group->getColor()->getAutoBrightEnable(), 0);
    EXPECT_EQ(group->getColor()->getNotifyCount(), notifies + 2);
    video(entry(0, 0));
    EXPECT_EQ(group->getColor()->getNotifyCount(), notifies + 2);
    // Linear brightness keeps the value.
    group->getColor()->setOGColorTemperature({COutputGroupColor::kLinearBrightnessFlag, 0, 0, 0});
    video(entry(1, 128));
    EXPECT_EQ(group->getColor()->getAutoBrightValue(), 128);
}

}  // namespace
