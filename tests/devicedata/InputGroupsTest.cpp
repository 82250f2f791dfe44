#include <gtest/gtest.h>

#include "module/base/paramStore/SStoreParamItem.h"
#include "module/base/simulator/CBasicData.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"

namespace {

tagSIGInputInfo entry(uint16_t slot, uint8_t index, uint8_t type = 1) {
    tagSIGInputInfo e;
    e.slot = slot;
    e.boardType = 33;
    e.portType = type;
    e.portIndex = index;
    return e;
}

class InputGroupsTest : public ::testing::Test {
  protected:
    TempDeviceRoot root;
    std::string folder = CConfigure().getSaveProcessorParamPath() + "/Varduna";
    CBasicData data{nullptr, folder, "Varduna"};
};

TEST_F(InputGroupsTest, GroupIdsAreTheSmallestFreeAndRunOutAt255) {
    uint8_t id = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(data.NewInputGroup(id));
    }
    ASSERT_TRUE(data.DeleteInputGroup(3));
    ASSERT_TRUE(data.NewInputGroup(id));
    EXPECT_EQ(id, 3);
    EXPECT_FALSE(data.DeleteInputGroup(99));
    while (data.NewInputGroup(id)) {
    }
    EXPECT_EQ(id, 1);
    std::vector<uint8_t> ids;
    data.GetInputGroupNumAndIds(ids);
    EXPECT_EQ(ids.size(), 255u);
}

TEST_F(InputGroupsTest, SettersReportOnlyRealChangesAndDropDuplicates) {
    uint8_t id = 0;
    ASSERT_TRUE(data.NewInputGroup(id));
    tagSInputGroupInputInfoSetting s;
    s.inputs = {entry(0x1000, 0), entry(0x1000, 1), entry(0x1000, 0)};
    EXPECT_TRUE(data.SetInputGroupInputInfo(id, s));
    tagSInputGroup g;
    ASSERT_TRUE(data.GetInputGroup(id, g));
    EXPECT_EQ(g.inputs.size(), 2u);
    s.inputs = {entry(0x1000, 0), entry(0x1000, 1)};
    EXPECT_FALSE(data.SetInputGroupInputInfo(id, s));
    EXPECT_FALSE(data.SetInputGroupInputInfo(77, s));
    EXPECT_TRUE(data.SetInputGroupName(id, {"Cameras"}));
    EXPECT_FALSE(data.SetInputGroupName(id, {"Cameras"}));
}

TEST_F(InputGroupsTest, SectionsRoundTripAndTolerateBadValues) {
    nlohmann::json file = nlohmann::json::parse(R"({
      "intput_group": [
        {"group_id": 2, "group_name": "A", "port_info_vector": [
          {"group_input_slot": 4096, "group_input_board_type": 33, "group_input_number": 1.0,
           "group_input_index": "x", "group_input_signal_source": 3, "group_input_ipcId": 70000}]},
        {"group_name": "no id"},
        {"group_id": 5}
      ],
      "input_bind": [
        {"bind_id": 1, "bind_name": "0123456789012345678901234567890123456789", "bind_w": 3840,
         "bind_h": 2160, "bind_iw": 1920, "bind_ih": 1080, "bind_row": 2, "bind_col": 2,
         "port_info_vector": [{"bind_input_slot": 4097, "bind_clip_id": 4, "bind_pos_width": 1920}, 7]},
        "not an object"
      ]})");
    ASSERT_TRUE(data.loadParamFromJson(file));
    auto groups = data.GetInputGroups();
    ASSERT_EQ(groups.size(), 1u) << "the walk ends at the group without an id";
    EXPECT_EQ(groups[0].id, 2);
    ASSERT_EQ(groups[0].inputs.size(), 1u);
    EXPECT_EQ(groups[0].inputs[0].portType, 1);
    EXPECT_EQ(groups[0].inputs[0].portIndex, 0);
    EXPECT_EQ(groups[0].inputs[0].ipcId, 70000u);

    tagSInputBinding b;
    ASSERT_TRUE(data.GetInputBinding(1, b));
    EXPECT_EQ(b.name.str(), "01234567890123456789012345678901");
    EXPECT_EQ(b.geometry.width, 3840u);
    EXPECT_EQ(b.geometry.columns, 2);
    ASSERT_EQ(b.ports.size(), 2u);
    EXPECT_EQ(b.ports[0].posWidth, 1920u);
    EXPECT_EQ(b.ports[1].slot, 0);
    std::vector<uint8_t> ids;
    data.GetInputBindingNumAndIds(ids);
    EXPECT_EQ(ids, (std::vector<uint8_t>{1, 0}));
    tagSInputBindingInputInfoSetting same;
    same.geometry = b.geometry;
    same.ports = b.ports;
    EXPECT_TRUE(data.SetInputBindingInputInfo(1, same)) << "true even when nothing differs";

    nlohmann::json written;
    ASSERT_TRUE(data.paramToJson(written));
    EXPECT_EQ(written["intput_group"][0]["port_info_vector"][0]["group_input_ipcId"], 70000u);
    EXPECT_TRUE(written["intput_group"][0]["group_id"].is_number_unsigned());
    EXPECT_EQ(written["input_bind"][0]["bind_name"], "01234567890123456789012345678901");

    // A non-array binding section empties the list; without groups no group key is written.
    ASSERT_TRUE(data.loadParamFromJson(nlohmann::json{{"input_bind", 5}}));
    EXPECT_FALSE(data.GetInputBinding(1, b));
    ASSERT_TRUE(data.DeleteInputGroup(2));
    written = nlohmann::json::object();
    data.paramToJson(written);
    EXPECT_FALSE(written.contains("intput_group"));
    EXPECT_FALSE(written.contains("input_bind"));
}

TEST_F(InputGroupsTest, ActiveConnectorChangeMovesGroupEntriesAndQueuesOneSave) {
    struct Sink : ISaveParamSink {
        void setParamItemNew(const SStoreParamItem&) override { ++requests; }
        int requests = 0;
    } sink;
    setSaveParamSink(&sink);
    uint8_t id = 0;
    data.NewInputGroup(id);
    tagSInputGroupInputInfoSetting s;
    s.inputs = {entry(0x1002, 0, 1), entry(0x1003, 0, 1)};
    data.SetInputGroupInputInfo(id, s);

    Msg::SInBoardActivePortChange change;
    change.slot = 0x1002;
    change.boardType = 33;
    change.oldPortIndex = 0;
    change.newPortIndex = 1;
    change.newPortType = 9;
    SelfMessager::publish_sync(std::string(CBasicData::kActivePortChangeTopic), change);
    tagSInputGroup g;
    data.GetInputGroup(id, g);
    EXPECT_EQ(g.inputs[0].portIndex, 1);
    EXPECT_EQ(g.inputs[0].portType, 9);
    EXPECT_EQ(g.inputs[1].portIndex, 0);
    EXPECT_EQ(sink.requests, 1);

    change.slot = 0x1009;  // touches no entry: no push, no save
    SelfMessager::publish_sync(std::string(CBasicData::kActivePortChangeTopic), change);
    EXPECT_EQ(sink.requests, 1);
    setSaveParamSink(nullptr);
}

}  // namespace
