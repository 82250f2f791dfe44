#include <gtest/gtest.h>

#include "FakeChassis.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/CDetect0055.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "support/TempDeviceRoot.h"

namespace {

struct VsyncChange : ::testing::Test {
    TempDeviceRoot root;
    std::unique_ptr<CDeviceSimulatorHelper> helper;
    std::unique_ptr<FakeChassis> chassis;
    std::unique_ptr<CActiveUploadDataThread> host;

    void SetUp() override {
        CDifferenceTypeFactory::getInstance();
        CDifferenceTypeFactory::updateConfigJson(EDeviceID_Varduna, false);
        helper = std::make_unique<CDeviceSimulatorHelper>(nullptr, root.path() + "/store");
        chassis = std::make_unique<FakeChassis>(root.path() + "/store");
        host = std::make_unique<CActiveUploadDataThread>();  // not started: pushes stay queued
    }
    void TearDown() override {
        host.reset();
        chassis.reset();
        helper.reset();
        CDifferenceTypeFactory::resetCacheForTest();
    }
    std::shared_ptr<COutputGroup> group(uint8_t idx) {
        return chassis->groups.createOutputGroup(SScreenGroupId(idx));
    }
    static void moveSync(const std::shared_ptr<COutputGroup>& g, uint16_t slot) {
        tagSOGVsyncInfo info;
        info.slot = slot;
        info.realFpgaFrameInterval = 16.6f;
        g->getVsync()->setVsyncInfo(info);
    }
    // Pushes since the last call, as "class name:group,group".
    std::vector<std::string> takePushes() {
        std::vector<std::string> out;
        for (const auto& p : host->pendingPushes()) {
            std::string line = p->getClassName();
            if (auto* og = dynamic_cast<CUpload0055*>(p.get())) {
                line += ":";
                for (const auto& id : og->getOutputGroups()) {
                    line += std::to_string(id.getValue()) + ",";
                }
            }
            out.push_back(line);
        }
        host.reset();  // the old thread leaves before the new one registers
        host = std::make_unique<CActiveUploadDataThread>();
        return out;
    }
    static size_t sends() { return CArmToFpgaFrame::getInstance().getSentParams().size(); }
};

using Lines = std::vector<std::string>;

BP_EXTBoardOgSyncInfo syncInfo(std::initializer_list<std::pair<size_t, uint32_t>> values) {
    BP_EXTBoardOgSyncInfo info;
    for (const auto& [g, v] : values) {
        bytes::putLE32(info.bytes.data() + 4 * g, v);
    }
    return info;
}

}  // namespace

TEST_F(VsyncChange, ChangedGroupsGetOneLayerSendAndOnePushEach) {
    auto g0 = group(0);
    auto g1 = group(1);
    auto g2 = group(2);

    // Nothing changed: nothing sent or pushed.
    size_t before = sends();
    helper->DealVsyncChange();
    EXPECT_EQ(sends(), before);
    EXPECT_TRUE(takePushes().empty());

    // Before the OSD power-on is done the layers are not resent, the host still hears.
    moveSync(g2, 0x1001);
    helper->DealVsyncChange();
    EXPECT_EQ(sends(), before);
    EXPECT_EQ(takePushes(), (Lines{"CUpload0055:2,"}));

    // Two groups change in one call: one send for both, a push per group in list order.
    helper->SetOsdPowerOnDoneStatus(true);
    moveSync(g0, 0x1002);
    moveSync(g2, 0x1003);
    helper->DealVsyncChange();
    const auto sent = CArmToFpgaFrame::getInstance().getSentParams();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().kinds, (std::set<EFpgaParamKind>{34}));
    EXPECT_EQ(sent.back().groups, 2u);
    EXPECT_FALSE(sent.back().powerOn);
    EXPECT_EQ(takePushes(), (Lines{"CUpload0055:0,", "CUpload0055:2,"}));

    // The change was taken: the same sync again is no change.
    helper->DealVsyncChange();
    EXPECT_EQ(sends(), before + 1);
    EXPECT_TRUE(takePushes().empty());

    // No upload thread yet (start-up): the layers go, nothing is pushed and nothing breaks.
    host.reset();
    moveSync(g1, 0x1004);
    helper->DealVsyncChange();
    EXPECT_EQ(sends(), before + 2);
    host = std::make_unique<CActiveUploadDataThread>();
}

TEST_F(VsyncChange, BackPlaneSyncReachesIdleGroupsWithOneAudioPushAfterThem) {
    auto g0 = group(0);
    auto g5 = group(5);
    auto g19 = group(19);
    auto g20 = group(20);  // no entry in the back plane's record
    g5->getFade()->setFadeWork(true);

    EXPECT_TRUE(helper->DealVsyncChange(syncInfo({{0, 0x11}, {5, 0x55}, {19, 0x99}})));
    EXPECT_EQ(takePushes(), (Lines{"CUpload0055:0,", "CUpload0055:19,", "CUpload06d8"}));
    EXPECT_EQ(g0->getVsync()->getBP_realEXTVsyncInfo(), 0x11u);
    EXPECT_EQ(g19->getVsync()->getBP_realEXTVsyncInfo(), 0x99u);
    EXPECT_EQ(g5->getVsync()->getBP_realEXTVsyncInfo(), 0u) << "a fading group is not handed the change";
    EXPECT_EQ(g20->getVsync()->getBP_realEXTVsyncInfo(), 0u);

    // The same record again changes nothing and pushes nothing.
    EXPECT_TRUE(helper->DealVsyncChange(syncInfo({{0, 0x11}, {5, 0x55}, {19, 0x99}})));
    EXPECT_TRUE(takePushes().empty());

    // The fade has ended: the group takes the value it missed.
    g5->getFade()->setFadeWork(false);
    EXPECT_TRUE(helper->DealVsyncChange(syncInfo({{0, 0x11}, {5, 0x55}, {19, 0x99}})));
    EXPECT_EQ(takePushes(), (Lines{"CUpload0055:5,", "CUpload06d8"}));
    EXPECT_EQ(g5->getVsync()->getBP_realEXTVsyncInfo(), 0x55u);
}

TEST_F(VsyncChange, PushedBlocksCarryTheirAnswerHeaders) {
    CUpload0055 vsync;
    vsync.setOutputGroups({SScreenGroupId(3)});
    std::vector<uint8_t> buffer(64, 0xEE);
    vsync.setAnswerData(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_EQ(vsync.doDetect(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 8),
              (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0x55, 0x00, 8, 0}));
}
