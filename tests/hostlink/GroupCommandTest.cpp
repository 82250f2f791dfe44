#include <gtest/gtest.h>

#include "GroupsOnlyDevice.h"
#include "HostFrameBuilder.h"
#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "support/TempDeviceRoot.h"

namespace {

// What the FPGA frame builder was asked to send since the mark.
struct Sent {
    size_t mark = CArmToFpgaFrame::getInstance().getSentParams().size();
    std::vector<CArmToFpgaFrame::SSentParams> since() const {
        auto all = CArmToFpgaFrame::getInstance().getSentParams();
        return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
    }
};

}  // namespace

TEST(SendParamToFpga, InsideABatchKindsAddUpAndReachTheFpgaWhenItEnds) {
    GroupsOnlyDevice device({0, 1, 2});
    auto group = device.groups.getOutputGroup(SScreenGroupId(1));
    ASSERT_NE(group, nullptr);
    Sent sent;
    group->getBasePara()->SetBatchEnd(false);
    std::set<EFpgaParam> first = {3, 9};
    std::set<EFpgaParam> second = {4};
    CHostToArmFrame10::SendParamToFpga(group, first);
    CHostToArmFrame10::SendParamToFpga(group, second);
    EXPECT_TRUE(sent.since().empty()) << "nothing goes out inside a batch";
    EXPECT_EQ(group->getBasePara()->GetSendParamFlag(), (std::set<EFpgaParamKind>{3, 4, 9}))
        << "a kind raised early in the batch is kept";

    group->getBasePara()->SetBatchEnd(true);
    auto pending = group->getBasePara()->TakeSendParamFlag();
    CHostToArmFrame10::SendParamToFpga(group, pending);
    auto out = sent.since();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kinds, (std::set<EFpgaParamKind>{3, 4, 9}));
    EXPECT_EQ(out[0].groups, 1u);
    EXPECT_FALSE(out[0].powerOn);
}

TEST(SendParamToFpga, CameraLayoutKindSpansEveryGroupAndEmptySetsStillReachTheBuilder) {
    GroupsOnlyDevice device({0, 1, 2});
    auto group = device.groups.getOutputGroup(SScreenGroupId(0));
    Sent sent;
    std::set<EFpgaParam> camera = {CHostToArmFrame10::kIpcLayerLayoutKind};
    std::set<EFpgaParam> none;
    CHostToArmFrame10::SendParamToFpga(group, camera);
    CHostToArmFrame10::SendParamToFpga(group, none);
    auto out = sent.since();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].groups, 3u);
    EXPECT_EQ(out[1].groups, 1u);
    EXPECT_TRUE(out[1].kinds.empty());
}

TEST(Command000200, TakenOnlyOnceTheParametersAreReadyAndNeverAnswered) {
    TempDeviceRoot root;
    auto handler = CObjectFactory::createSharedPtrObject<CBaseFrame>("CHostToArmFrame000200");
    ASSERT_NE(handler, nullptr);
    HostFrame f;
    f.command = 0x0002;
    f.flags = 0x04;
    handler->setFrameWrapper(f.wrapper());
    EXPECT_FALSE(handler->isReady()) << "no device model yet";
    {
        CDeviceSimulatorHelper helper(nullptr, root.path() + "/store");
        handler->setFrameWrapper(f.wrapper());
        EXPECT_FALSE(handler->isReady());
        helper.SetDeviceParamReady(1);
        EXPECT_TRUE(handler->isReady());
        EXPECT_TRUE(handler->process().empty()) << "no answer even when one is asked for";
    }
}
