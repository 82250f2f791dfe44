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
