#include <gtest/gtest.h>

#include "FpgaStandIns.h"
#include "TestInputCard.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/eventCenter/EventMsgCenterManager.h"
#include "module/og/CDetect0055.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

namespace {

constexpr auto kInputType = static_cast<ESubBoardID>(33);

// An input card whose port 0 carries a named video.
class NamedInputCard : public TestInputCard<> {
  public:
    NamedInputCard(uint16_t slot, const std::string& name) : TestInputCard(slot, kInputType, 1) {
        source->SetDefaultVideoName(name);
    }
};

struct VsyncChange : FpgaFrameFixture {
    std::unique_ptr<CActiveUploadDataThread> host;

    void SetUp() override {
        FpgaFrameFixture::SetUp();
        addBackBoard();
        host = std::make_unique<CActiveUploadDataThread>();  // not started: pushes stay queued
    }
    void TearDown() override {
        host.reset();
        FpgaFrameFixture::TearDown();
    }
    std::shared_ptr<COutputGroup> group(uint8_t idx) {
        return helper->getOgManger()->createOutputGroup(SScreenGroupId(idx));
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
    // Layer pushes that reached the FPGA: each opens its layer batch (type 0) on the back board.
    static size_t sends() {
        size_t n = 0;
        for (const auto& f : drainFrames()) {
            n += cmdOf(f) == 0x48 && f[50] == EBatchParamType_Normal ? 1 : 0;
        }
        return n;
    }
    // The last push carried the OSD batch: the layers were sent for their overlays.
    static bool lastPushCarriedOsd() {
        const auto frames = drainFrames();
        return !frames.empty() && cmdOf(frames.back()) == 0x48 &&
               frames.back()[50] == EBatchParamType_Picture;
    }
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
    EXPECT_EQ(sends(), before + 1);
    EXPECT_TRUE(lastPushCarriedOsd());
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

TEST_F(VsyncChange, BackPlaneChangeIsPublishedWithTheGroupAndItsSync) {
    chassis->add(new NamedInputCard(0x1001, "HDMI-1"));
    struct Case {
        const char* what;
        uint8_t screenType;
        tagSOGVsyncInfo sync;
        int32_t statusCode;
        int32_t interval;
        std::string input;
        std::string groupType;
    };
    auto sync = [](uint8_t type, uint16_t slot, uint8_t port, float interval) {
        tagSOGVsyncInfo s;
        s.sourceType = type;
        s.slot = slot;
        s.boardType = kInputType;
        s.portIdx = port;
        s.realFpgaFrameInterval = interval;
        return s;
    };
    const std::vector<Case> cases = {
        {"input, short interval", 0, sync(0, 0x1001, 0, 4.9f), 1, 4, "HDMI-1", "videoOutput"},
        {"input, at the limit", 1, sync(0, 0x1001, 0, 5.0f), 0, 5, "HDMI-1", "netPortOutput"},
        {"input port missing", 0, sync(0, 0x1001, 3, 16.6f), 0, 16, "", "videoOutput"},
        {"external sync", 0, sync(1, 0x1001, 0, 16.6f), 0, 16, "", "videoOutput"},
        {"interval not a number", 0, sync(2, 0, 0, std::nanf("")), 0, 0, "", "videoOutput"},
    };
    auto g = group(4);
    g->getBasePara()->SetOGName("Lobby");
    g->getLayer()->setCanvas({1920, 1080});
    uint32_t value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g->getBasePara()->SetOGScreenType(c.screenType);
        g->getVsync()->setVsyncInfo(c.sync);
        CapturedLog log;
        helper->DealVsyncChange(syncInfo({{4, ++value}}));
        EXPECT_EQ(log.count("EventMsgCenterManager::publishOgVsyncEvent"), 1);
        const auto [basic, vsync] = EventMsgCenterManager::getInstance().getOgVsyncEvents().back();
        EXPECT_EQ(basic.screengroupid(), 4u);
        EXPECT_EQ(basic.screengroupname(), "Lobby");
        EXPECT_EQ(basic.screengrouptype(), c.groupType);
        EXPECT_EQ(basic.width(), 1920u);
        EXPECT_EQ(basic.height(), 1080u);
        EXPECT_EQ(vsync.statuscode(), c.statusCode);
        EXPECT_EQ(vsync.realfpgeframeinterval(), c.interval);
        EXPECT_EQ(vsync.type(), c.sync.sourceType);
        EXPECT_EQ(vsync.input_source(), c.input);
        EXPECT_EQ(vsync.details(), 1);
    }
    takePushes();

    // No change, a fading group, a group out of the record's range: nothing published; the
    // last one is named in the log.
    g->getFade()->setFadeWork(true);
    auto far = group(25);
    far->getBasePara()->SetOGName("Far wall");
    CapturedLog log;
    helper->DealVsyncChange(syncInfo({{4, ++value}}));
    EXPECT_EQ(log.count("EventMsgCenterManager::publishOgVsyncEvent"), 0);
    EXPECT_TRUE(log.contains("og Far wall : groupIdx out of range!!!"));
    EXPECT_TRUE(takePushes().empty());
}

TEST_F(VsyncChange, BackPlaneChangeResendsTheOverlaysOnceInitialised) {
    auto plain = group(0);
    auto picture = group(1);
    auto video = group(2);
    picture->getOsdPic()->setOsdEnabled(SOsdId(3), true);
    picture->getOsd()->setOsdEnabled(SOsdId(1), true);
    tagSOsdVideoInfo window;
    window.enable = true;
    video->getOsdVideo()->setOsdVideoInfos({window});
    tagSOGOutputPortArea area;
    area.board = SBoard(0x2001, static_cast<ESubBoardID>(146));
    area.rect.width = 64;
    area.rect.height = 32;
    area.valid = true;
    video->getOutputPort()->setOutputPortAreas({area});

    // Before the parameter initialisation has finished the overlays are left alone.
    size_t before = sends();
    helper->DealVsyncChange(syncInfo({{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(sends(), before);
    EXPECT_EQ(video->getOsdVideo()->getSendCount(), 0u);
    EXPECT_EQ(video->getOutputPort()->getOutBoardLoadInfo().at(area.board), 64u * 32u)
        << "the board load is recomputed on every change";

    // Afterwards: the picture group's layer frames (which carry its pictures), the video group's
    // windows; the group without overlays sends nothing.
    helper->onParamInitDone();
    before = sends();
    helper->DealVsyncChange(syncInfo({{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(sends(), before + 2);
    EXPECT_EQ(video->getOsdVideo()->getSendCount(), 1u);
    // Both reports: one push per group, then the audio-support push.
    EXPECT_EQ(takePushes(), (Lines{"CUpload0055:0,", "CUpload0055:1,", "CUpload0055:2,", "CUpload06d8",
                                   "CUpload0055:0,", "CUpload0055:1,", "CUpload0055:2,", "CUpload06d8"}));
}
