#include <gtest/gtest.h>

#include "boards/ChassisFixture.h"

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/startup/CParamInitWorker.h"
#include "module/og/backgroundImage/CBackgroundImageProcess.h"
#include "module/og/osd/COsdEvent.h"
#include "module/og/osd/COsdImageEvent.h"
#include "module/og/osd/COutputGroupOsd.h"
#include "module/og/osd/COutputGroupOsdPicture.h"
#include "module/subBoard/IO/input/CStationLogoEvent.h"
#include "runtime/worker/CWorkerManager.h"
#include "support/CapturedLog.h"

namespace {

struct RestorationChain : ChassisFixture {
    // "<kind> <detail>" of each event in chain order.
    static std::vector<std::string> describe(const std::vector<std::shared_ptr<CBaseEvent>>& events) {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (auto* logo = dynamic_cast<CStationLogoEvent*>(e.get())) {
                out.push_back("logo " + std::to_string(logo->getOperation()));
            } else if (auto* pic = dynamic_cast<COsdImageEvent*>(e.get())) {
                out.push_back("picture " + std::to_string(pic->getGroup().getValue()) + "/" +
                              std::to_string(pic->getOsdId().getValue()) + " op " +
                              std::to_string(pic->getOperation()));
            } else if (auto* text = dynamic_cast<COsdEvent*>(e.get())) {
                out.push_back("text " + std::to_string(text->getGroup().getValue()) + "/" +
                              std::to_string(text->getOsdId().getValue()) + " op " +
                              std::to_string(text->getOperation()));
            } else if (auto* bkg = dynamic_cast<CBackgroundImageProcess*>(e.get())) {
                out.push_back("background " + std::to_string(bkg->groupCount()) + " op " +
                              std::to_string(bkg->getOperate()));
            } else {
                out.push_back("?");
            }
        }
        return out;
    }
    static std::vector<std::string> stepReports(const CapturedLog& log) {
        std::vector<std::string> out;
        for (const auto& l : log.lines()) {
            if (l.rfind("setDevicesStartUpStepStatus", 0) == 0) {
                out.push_back(l.substr(l.find("step:")));
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(RestorationChain, WithoutGroupsOnlyLogoAndBackground) {
    EXPECT_EQ(describe(CParamInitWorker::initEvents({}, nullptr)),
              (std::vector<std::string>{"logo 12", "background 0 op 1"}));
}

TEST_F(RestorationChain, RunningTheChainReportsEachStepRunningThenDone) {
    auto events = CParamInitWorker::initEvents(chassis->groups.getVectorOutputGroup(), nullptr);
    CapturedLog log;
    CWorkerManager pool;
    pool.process(CParamInitWorker::chainEvents(events));
    EXPECT_EQ(stepReports(log), (std::vector<std::string>{"step:8, status:255", "step:8, status:0",
                                                          "step:9, status:255", "step:9, status:0"}));
}

TEST_F(RestorationChain, OneOsdEventPerGroupWithTheLowestEnabledIdPicturesFirst) {
    auto both = chassis->groups.createOutputGroup(SScreenGroupId(0));
    both->getOsdPic()->setOsdEnabled(SOsdId(4), true);
    both->getOsdPic()->setOsdEnabled(SOsdId(2), true);
    both->getOsd()->setOsdEnabled(SOsdId(1), true);
    auto disabled = chassis->groups.createOutputGroup(SScreenGroupId(1));
    disabled->getOsd()->setOsdEnabled(SOsdId(3), true);
    disabled->getOsd()->setOsdEnabled(SOsdId(3), false);
    auto text = chassis->groups.createOutputGroup(SScreenGroupId(3));
    text->getOsd()->setOsdEnabled(SOsdId(7), true);
    text->getOsd()->setOsdEnabled(SOsdId(5), true);

    EXPECT_EQ(
        describe(CParamInitWorker::initEvents(chassis->groups.getVectorOutputGroup(), nullptr)),
        (std::vector<std::string>{"logo 12", "picture 0/2 op 5", "text 3/5 op 5", "background 3 op 1"}));
}

TEST_F(RestorationChain, TextOsdRestorationReportsItsStepBetweenLogoAndBackground) {
    chassis->groups.createOutputGroup(SScreenGroupId(2))->getOsd()->setOsdEnabled(SOsdId(0), true);
    auto events = CParamInitWorker::initEvents(chassis->groups.getVectorOutputGroup(), nullptr);
    ASSERT_FALSE(helper->getOsdPowerOnDoneStatus());
    CapturedLog log;
    CWorkerManager pool;
    pool.process(CParamInitWorker::chainEvents(events));
    EXPECT_EQ(stepReports(log),
              (std::vector<std::string>{"step:8, status:255", "step:8, status:0", "step:10, status:255",
                                        "step:10, status:0", "step:9, status:255", "step:9, status:0"}));
    EXPECT_TRUE(helper->getOsdPowerOnDoneStatus());
}
