#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "HostFrameBuilder.h"
#include "LoopSupport.h"
#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "module/base/upgrade/CUpgradeManager.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"

namespace {

std::mutex g_mutex;
std::vector<std::shared_ptr<SFrameWrapper>> g_sent;

std::shared_ptr<SFrameWrapper> frame(EFrameChannelType type, uint8_t marker) {
    return wrapBytes(std::vector<uint8_t>(20, marker), type);
}

std::vector<std::shared_ptr<SFrameWrapper>> waitSent(size_t n) {
    looptest::waitFor([&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_sent.size() >= n;
    });
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_sent;
}

CDataManager* dm() {
    return CCenterManager::getInstance().getDataManager();
}

}  // namespace

TEST(FrontPanelUpgrade, OnlyUpgradeFramesReachThePanelWhileItTakesFirmware) {
    CLibevent& loop = CSingleton<CLibevent>::getInstance();
    for (auto type : {FrameChannelType_ATFA_RS232, FrameChannelType_ATH_RS232}) {
        loop.setChannelWriter(type, [](const std::shared_ptr<SFrameWrapper>& f) {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_sent.push_back(f);
        });
    }
    CUpgradeManager* upgrades = CCenterManager::getInstance().getUpgradeManager();
    ASSERT_NE(upgrades, nullptr);
    SRkUpgradeProcessor panel;
    panel.slot = kFrontPanelSlot;
    panel.boardType = ESubBoardID_FrontPanel;
    tagSInterface iface{};
    ASSERT_TRUE(
        upgrades->addUpgradeEvent(CUpgradeManager::createUpgradeEvent({panel}, nullptr, 0, iface, nullptr)));
    ASSERT_TRUE(upgrades->isFontPanelUpgrading());

    auto normal = frame(FrameChannelType_ATFA_RS232, 1);
    auto upgrade = frame(FrameChannelType_ATFA_RS232, 2);
    upgrade->ctlType = FrameControlType_UPGRADE_ATFA_RS232;
    auto other = frame(FrameChannelType_ATH_RS232, 3);
    for (const auto& f : {normal, upgrade, other}) {
        dm()->setOutputFrame(f);
    }
    auto sent = waitSent(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], upgrade);
    EXPECT_EQ(sent[1], other);

    upgrades->clearUpgradeQueues();
    upgrades->setUpgradeStarted(false);
    EXPECT_FALSE(upgrades->isFontPanelUpgrading());
    dm()->setOutputFrame(normal);
    sent = waitSent(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], normal) << "after the upgrade the panel gets everything again";
    for (auto type : {FrameChannelType_ATFA_RS232, FrameChannelType_ATH_RS232}) {
        loop.setChannelWriter(type, nullptr);
    }
}
