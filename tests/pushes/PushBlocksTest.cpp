// What the pushes of board changes and group changes carry, byte for byte, and which pushes a
// board hot-plug message queues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlink/GroupsOnlyDevice.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/simulator/CBasicData.h"
#include "module/dualMachine/CDetect01b0.h"
#include "module/og/CDetect0057.h"
#include "module/subBoard/IO/input/toHost/inputGroupAnswers.h"
#include "platform/ByteOrder.h"
#include "support/TempDeviceRoot.h"

namespace {

std::vector<uint8_t> detect(IDataToHost& answer, uint32_t capacity = 4096) {
    std::vector<uint8_t> buffer(capacity, 0);
    answer.setAnswerData(buffer.data(), capacity);
    buffer.resize(answer.doDetect());
    return buffer;
}

void checkHeader(const std::vector<uint8_t>& block, uint16_t code) {
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(bytes::getLE32(block.data()), 0xABABABABu);
    EXPECT_EQ(bytes::getLE16(block.data() + 4), code);
    EXPECT_EQ(bytes::getLE16(block.data() + 6), block.size());
}

// A device with output groups 1 and 4 whose basic data the answers can reach.
class DeviceWithGroups : public GroupsOnlyDevice {
  public:
    explicit DeviceWithGroups(CBasicData* basic) : GroupsOnlyDevice({1, 4}), m_basic(basic) {}
    CBasicData* basicData() override { return m_basic; }

  private:
    CBasicData* m_basic;
};

}  // namespace

TEST(BoardHotPlugPushes, EachChangeQueuesTheBlocksItInvalidates) {
    GroupsOnlyDevice device({1, 4});
    struct Case {
        const char* what;
        EBoardSET family;
        ESubBoardID type;
        SubBoardChangeFlags flags;
        std::vector<uint16_t> codes;  // pushed blocks, in queue order
    };
    const Case cases[] = {
        {"output board started",
         EBoardSET_Output,
         static_cast<ESubBoardID>(128),
         {ESubBoardChangeFlag_Started},
         {0x0035, 0x0035}},
        {"input board pulled out",
         EBoardSET_Input,
         static_cast<ESubBoardID>(1),
         {ESubBoardChangeFlag_PullOut},
         {0x0036, 0x0036}},
        {"back board started",
         EBoardSET_BackBoard,
         ESubBoardID_BackBoard,
         {ESubBoardChangeFlag_Started},
         {0x01B0}},
        {"back-board video information", EBoardSET_BackBoard, ESubBoardID_BackBoard, {VIDEO_INFO}, {0x0066}},
        {"input board started with video information",
         EBoardSET_Input,
         static_cast<ESubBoardID>(1),
         {ESubBoardChangeFlag_Started, VIDEO_INFO},
         {0x0036, 0x0036, 0x0036, 0x0036}},
        {"a version record alone",
         EBoardSET_Output,
         static_cast<ESubBoardID>(128),
         {ESubBoardChangeFlag_Version},
         {}},
    };
    for (const auto& c : cases) {
        CActiveUploadDataThread host;  // not started: pushes stay queued
        Message::tagSBoardHotPlug message;
        message.boards[SBoard(c.type == ESubBoardID_BackBoard ? 241 : 4096, c.type)] = {c.flags, c.family};
        SelfMessager::publish_sync(std::string(Message::BOARD_HOT_PLUG_MSG), message);
        std::vector<uint16_t> codes;
        for (const auto& push : host.pendingPushes()) {
            codes.push_back(push->getDetectCode());
        }
        EXPECT_EQ(codes, c.codes) << c.what;
    }
}

TEST(BoardHotPlugPushes, GroupBlocksCoverTheirOneGroup) {
    GroupsOnlyDevice device({1, 4});
    CActiveUploadDataThread host;
    Message::tagSBoardHotPlug message;
    message.boards[SBoard(4096, static_cast<ESubBoardID>(128))] = {{ESubBoardChangeFlag_Started},
                                                                   EBoardSET_Output};
    SelfMessager::publish_sync(std::string(Message::BOARD_HOT_PLUG_MSG), message);
    auto pushes = host.pendingPushes();
    ASSERT_EQ(pushes.size(), 2u);
    auto block = detect(*pushes[0]);
    checkHeader(block, 0x0035);
    EXPECT_EQ(block.size(), 32u);
    EXPECT_EQ(block[12], 1) << "one group per push";
}

TEST(OutputGroupMiscPush, CarriesTheChosenGroupsWithTheirBackupWorkMode) {
    GroupsOnlyDevice device({1, 4});
    CUpload0057 push;
    push.setOutputGroups({SScreenGroupId(4), SScreenGroupId(9), SScreenGroupId(1)});
    auto block = detect(push);
    checkHeader(block, 0x0057);
    EXPECT_EQ(bytes::getLE32(block.data() + 8), 72u);
    ASSERT_EQ(block[12], 2) << "group 9 does not exist";
    ASSERT_EQ(block.size(), 32u + 2 * 72u);
    EXPECT_EQ(block[32], 4);
    EXPECT_EQ(block[32 + 72], 1);
    EXPECT_EQ(block[32 + 30] & 1, 0) << "no output board works as backup";

    // A buffer too small for the second entry gives no block at all.
    EXPECT_TRUE(detect(push, 32 + 72 + 10).empty());
}

TEST(InputGroupPush, EveryGroupWithItsNameAndInputs) {
    TempDeviceRoot root;
    CBasicData basic(nullptr, root.path(), "Varduna");
    DeviceWithGroups device(&basic);
    uint8_t first = 0;
    uint8_t second = 0;
    ASSERT_TRUE(basic.NewInputGroup(first));
    ASSERT_TRUE(basic.SetInputGroupName(first, {"Stage left"}));
    tagSInputGroupInputInfoSetting inputs;
    inputs.inputs = {{0x1000, 1, 2, 3, 4, 77}};
    ASSERT_TRUE(basic.SetInputGroupInputInfo(first, inputs));
    ASSERT_TRUE(basic.NewInputGroup(second));

    CUpload35b1 push("CDetect35b1");
    EXPECT_EQ(push.getClassName(), "CDetect35b1");
    auto block = detect(push);
    checkHeader(block, 0x35B1);
    ASSERT_EQ(block[12], 2);
    const uint8_t* g = block.data() + 32;
    const std::string name = "Stage left";
    EXPECT_EQ(bytes::getLE32(g), 8 + name.size() + 16 + 16);
    EXPECT_EQ(g[4], first);
    EXPECT_EQ(bytes::getLE32(g + 8), name.size());
    EXPECT_EQ(std::string(g + 12, g + 12 + name.size()), name);
    const uint8_t* block2 = g + 12 + name.size();
    EXPECT_EQ(bytes::getLE32(block2), 12u);
    EXPECT_EQ(block2[4], 1);
    EXPECT_EQ(bytes::getLE32(block2 + 12), 16u);
    const uint8_t* in = block2 + 16;
    EXPECT_EQ(bytes::getLE16(in), 0x1000);
    EXPECT_EQ(in[2], 1);
    EXPECT_EQ(in[4], 2);
    EXPECT_EQ(in[5], 3);
    EXPECT_EQ(in[8], 4);
    EXPECT_EQ(bytes::getLE32(in + 12), 77u);
    const uint8_t* empty = in + 16;
    EXPECT_EQ(bytes::getLE32(empty), 24u) << "a group without name or inputs";
    EXPECT_EQ(empty + 4 + 24, block.data() + block.size());

    // The query form reports only the groups the query names.
    CDetect35b1 query("CDetect35b1");
    std::vector<uint8_t> request(64, 0);
    request[18] = 1;       // count of the queried groups
    request[22] = second;  // the first queried id
    query.setDetectData(request.data());
    auto answer = detect(query);
    ASSERT_EQ(answer.size(), 32u + 12 + 16);
    EXPECT_EQ(answer[12], 1);
    EXPECT_EQ(answer[32 + 4], second);
}

TEST(DeviceErrorCodePush, CarriesTheCodeAndTheLocalTime) {
    CUpload01b0 push;
    auto block = detect(push);
    checkHeader(block, 0x01B0);
    ASSERT_EQ(block.size(), 39u);
    EXPECT_EQ(bytes::getLE16(block.data() + 8), 0xFFFF) << "no device model: the code is unknown";
    EXPECT_GE(bytes::getLE16(block.data() + 16), 2000);
    EXPECT_GE(block[18], 1);
    EXPECT_LE(block[18], 12);
    EXPECT_LE(block[20], 23);
    EXPECT_TRUE(detect(push, 38).empty()) << "a buffer too small gives no block";
}
