// The basic data hear two device-wide messages: a factory reset returns them to their defaults,
// and a two-connector input board coming up makes the host get the input groups again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/TestInputCard.h"
#include "hostlink/GroupsOnlyDevice.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/simulator/CBasicData.h"
#include "module/subBoard/IO/input/CPort2Sel1BoardBoardSimulator.h"
#include "support/TempDeviceRoot.h"

namespace {

// Output groups, one board and the basic data, installed as the device while it lives.
class SmallDevice : public GroupsOnlyDevice {
  public:
    explicit SmallDevice(CBasicData* basic) : GroupsOnlyDevice({1}), m_basic(basic) {}
    std::vector<CSubBoardSimulator*> boards(bool) override { return m_boards; }
    CBasicData* basicData() override { return m_basic; }
    std::vector<CSubBoardSimulator*> m_boards;

  private:
    CBasicData* m_basic;
};

Message::tagSBoardHotPlug hotPlug(const SBoard& key, SubBoardChangeFlags flags) {
    Message::tagSBoardHotPlug m;
    m.boards[key] = {std::move(flags), EBoardSET_Input};
    return m;
}

}  // namespace

TEST(BasicDataFactoryReset, NameEdidGroupsAndCamerasReturnToDefaultsAndTheNetworkOnlyWhenNotKept) {
    for (uint8_t keep : {0, 1}) {
        TempDeviceRoot root;
        CBasicData basic(nullptr, root.path(), "Varduna");
        basic.SetDeviceName("Hall B");
        tagSDeviceEDID edid = basic.GetDeviceOutputEdid();
        edid.width = 3840;
        edid.height = 2160;
        basic.SetDeviceOutputEdid(edid);
        uint8_t id = 0;
        ASSERT_TRUE(basic.NewInputGroup(id));
        auto network = basic.GetDeviceNetWork();
        network.ipAddr = {10, 1, 2, 3};
        basic.SetDeviceNetwork(network);
        const auto changedNetwork = basic.GetDeviceNetWork();

        Msg::SFactoryReset reset;
        reset.keepNetwork = keep;
        SelfMessager::publish_sync(std::string("factoryReset"), reset);

        EXPECT_EQ(basic.GetDeviceName(), "Processor");
        EXPECT_EQ(basic.GetDeviceOutputEdid().width, 1920);
        EXPECT_EQ(basic.GetDeviceOutputEdid().height, 1080);
        EXPECT_TRUE(basic.GetInputGroups().empty());
        EXPECT_EQ(basic.GetDeviceNetWork() == changedNetwork, keep != 0) << "keep-network flag " << int(keep);
    }
}

TEST(BasicDataHotPlug, TwoConnectorInputBoardComingUpPushesTheInputGroups) {
    TempDeviceRoot root;
    CBasicData basic(nullptr, root.path(), "Varduna");
    SmallDevice device(&basic);
    TestInputCard<CPort2Sel1BoardBoardSimulator> twoConnector(4096, static_cast<ESubBoardID>(20));
    TestInputCard<> plain(4097, static_cast<ESubBoardID>(21));
    TestInputCard<CPort2Sel1BoardBoardSimulator> noPorts(4098, static_cast<ESubBoardID>(22), 0);
    device.m_boards = {&twoConnector, &plain, &noPorts};

    struct Case {
        const char* what;
        SBoard board;
        SubBoardChangeFlags flags;
        size_t pushes;
    };
    const Case cases[] = {
        {"two-connector board came up", twoConnector.getBoardKey(), {ESubBoardChangeFlag_Started}, 1},
        {"two-connector board pulled out", twoConnector.getBoardKey(), {ESubBoardChangeFlag_PullOut}, 0},
        {"other input board came up", plain.getBoardKey(), {ESubBoardChangeFlag_Started}, 0},
        {"two-connector board without ports", noPorts.getBoardKey(), {ESubBoardChangeFlag_Started}, 0},
    };
    for (const auto& c : cases) {
        CActiveUploadDataThread host;  // not started: pushes stay queued
        auto m = hotPlug(c.board, c.flags);
        SelfMessager::publish_sync(std::string(Message::BOARD_HOT_PLUG_MSG), m);
        size_t groups = 0;
        for (const auto& push : host.pendingPushes()) {
            groups += push->getDetectCode() == 0x35B1 ? 1 : 0;
        }
        EXPECT_EQ(groups, c.pushes) << c.what;
    }
}
