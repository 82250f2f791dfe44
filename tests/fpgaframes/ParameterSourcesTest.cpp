#include <gtest/gtest.h>

#include "boards/FpgaStandIns.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// Where parameter pushes come from: host commands on output groups and the groups' own features.
namespace {

using Bytes = std::vector<uint8_t>;

struct ParameterSources : FpgaFrameFixture {
    std::vector<StandInNetCard*> cards;
    std::vector<std::shared_ptr<COutputGroup>> groups;

    // Groups 0, 1 and 2, each on a card of its own, and a back board.
    void SetUp() override {
        FpgaFrameFixture::SetUp();
        addBackBoard();
        for (uint8_t i = 0; i < 3; ++i) {
            cards.push_back(chassis->add(new StandInNetCard(static_cast<uint16_t>(0x1010 + i), {0, 0})));
            groups.push_back(makeGroup(i, {{cards.back()->getBoardKey(), 0}}));
        }
    }
    static size_t count(const std::vector<Bytes>& frames, uint8_t cmd) {
        return static_cast<size_t>(
            std::count_if(frames.begin(), frames.end(), [&](const Bytes& f) { return cmdOf(f) == cmd; }));
    }
};

}  // namespace

TEST_F(ParameterSources, InsideAHostBatchKindsAddUpAndReachTheFpgaWhenItEnds) {
    auto group = groups[1];
    group->getBasePara()->SetBatchEnd(false);
    FpgaParamSet first = {ogLayoutConnectionData, ogParamReserved9};
    FpgaParamSet second = {ogOutputAreaFreqMult};
    CHostToArmFrame10::SendParamToFpga(group, first);
    CHostToArmFrame10::SendParamToFpga(group, second);
    EXPECT_TRUE(drainFrames().empty()) << "nothing goes out inside a batch";
    EXPECT_EQ(group->getBasePara()->GetSendParamFlag(),
              (FpgaParamSet{ogLayoutConnectionData, ogOutputAreaFreqMult, ogParamReserved9}))
        << "a kind raised early in the batch is kept";

    group->getBasePara()->SetBatchEnd(true);
    auto pending = group->getBasePara()->TakeSendParamFlag();
    CHostToArmFrame10::SendParamToFpga(group, pending);
    const auto frames = drainFrames();
    // The port areas of the group's card fenced by its batch, then its layout: switched off, the
    // stored layout of both ports (for the port's chip and for chip 0), switched on again.
    EXPECT_EQ(cmdsOf(frames), (Bytes{0x48, 0x21, 0x49, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A}));
    for (const auto& f : frames) {
        EXPECT_EQ(bytes::getLE16(f.data() + 33), cmdOf(f) == 0x21 || cmdOf(f) == 0x8A ? 0x1011 : 241);
    }
    EXPECT_EQ(frames[4].size(), 32u + 28u + 1280u) << "the stored layout block";
}

TEST_F(ParameterSources, CameraLayoutKindSpansEveryGroupAndAnEmptySetSendsNothing) {
    FpgaParamSet camera = {ipcLayerLayout};
    FpgaParamSet none;
    CHostToArmFrame10::SendParamToFpga(groups[0], none);
    EXPECT_TRUE(drainFrames().empty());
    CHostToArmFrame10::SendParamToFpga(groups[0], camera);
    const auto frames = drainFrames();
    EXPECT_EQ(count(frames, 0x10), 6u) << "every group's card is grouped";
    EXPECT_EQ(count(frames, 0x48), 3u) << "one layer batch per group";
    EXPECT_EQ(count(frames, 0x49), 3u);
}

TEST_F(ParameterSources, OsdVideoWindowsAreSentOnceWhenTheTransactionEnds) {
    auto group = groups[2];
    COutputGroupOsdVideo* video = group->getOsdVideo();
    tagSOsdVideoInfo on;
    on.id = 1;
    on.enable = true;
    video->setOsdVideoInfos({on});
    {
        SOsdVideoTransactionFunc transaction;
        video->addSendFpgaFunc(transaction);
        video->addSendFpgaFunc(transaction);  // the same kind again replaces the step
        EXPECT_EQ(video->getSendCount(), 0u) << "nothing runs before the transaction ends";
    }
    EXPECT_EQ(video->getSendCount(), 1u);
    auto frames = drainFrames();
    // One push of the group's layers with their OSD batch (type 3).
    ASSERT_EQ(count(frames, 0x49), 2u);
    EXPECT_EQ(
        std::count_if(frames.begin(), frames.end(),
                      [](const Bytes& f) { return cmdOf(f) == 0x48 && f[50] == EBatchParamType_Picture; }),
        1);

    // A group deleted before its transaction ends is not sent.
    platform::emu::EmulatedFpga::instance().clearRecords();
    {
        SOsdVideoTransactionFunc transaction;
        video->addSendFpgaFunc(transaction);
        groups.clear();
        group.reset();
        chassis->groups.DeleteAllOutputGroup();
    }
    EXPECT_TRUE(drainFrames().empty());
}
