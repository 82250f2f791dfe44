#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupsOnlyDevice.h"
#include "core/message/CMessageCenter.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/og/CDetect0056.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "platform/ByteOrder.h"

namespace {

std::vector<std::string> g_calls;
int g_pumps = 0;

template <class T>
std::shared_ptr<T> message(uint8_t group) {
    auto m = std::make_shared<T>();
    m->keys = m->msgKey();
    m->groupId = SScreenGroupId(group);
    return m;
}

// A device whose output group 1 has frequency-multiplication information.
struct GroupWithFreqMult : GroupsOnlyDevice {
    GroupWithFreqMult() : GroupsOnlyDevice({1}) {
        auto g = groups.getOutputGroup(SScreenGroupId(1));
        tagSFreqMultInfo info;
        info.head[0] = 0x21;
        info.head[1] = 0x22;
        info.entries.push_back({0x31, 0x0102, 0x0304, 0x0506, 0x0708090A0B0C0D0Eull});
        info.entries.push_back({0x32, 1, 2, 3, 4});
        g->getFreqMult()->setFreqMultInfo(info);
        g->getFreqMult()->UpdateAutoFreqMultInfo({0x44});
    }
};

}  // namespace

TEST(MessageCentre, OneMessagePerRunFamilyHandlersFirstAndRepublishedMessagesLater) {
    CMessageCenter& centre = CMessageCenter::instance();
    centre.setPump([] { ++g_pumps; });
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        centre.subscribe(std::make_shared<CMessageGroup>(), [](std::shared_ptr<CMessageBase> m) {
            g_calls.push_back("group " +
                              std::to_string(static_cast<CMessageGroup*>(m.get())->groupId.getValue()));
        });
        centre.subscribe(std::make_shared<Msg::CGroupFadeEnd>(), [](std::shared_ptr<CMessageBase> m) {
            auto* fade = static_cast<Msg::CGroupFadeEnd*>(m.get());
            g_calls.push_back("fade " + std::to_string(fade->groupId.getValue()));
            if (fade->groupId.getValue() == 1) {
                CMessageCenter::instance().publish(message<Msg::CGroupFadeEnd>(7));
            }
        });
    }
    g_calls.clear();
    g_pumps = 0;
    centre.publish(message<Msg::CGroupFadeEnd>(1));
    centre.publish(message<Msg::CGroupFadeEnd>(2));
    EXPECT_EQ(g_pumps, 2);
    centre.processMessage();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"group 1", "fade 1"})) << "one message per run";
    while (centre.queued() > 0) {
        centre.processMessage();
    }
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"group 1", "fade 1", "group 2", "fade 2", "group 7", "fade 7"}));
    centre.setPump(nullptr);
}

TEST(MessageCentre, FrequencyMultiplicationChangeIsPushedForAnExistingGroupOnly) {
    GroupWithFreqMult device;
    CActiveUploadDataThread uploads;  // not started: pushes stay queued where they can be counted
    CMessageCenter& centre = CMessageCenter::instance();
    centre.setPump([] {});
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        CMessageSubscriber().init();
    }
    centre.publish(message<Msg::CGroupAutoFreqMultInfoMsg>(9));
    centre.publish(message<Msg::CGroupAutoFreqMultInfoMsg>(1));
    while (centre.queued() > 0) {
        centre.processMessage();
    }
    centre.setPump(nullptr);
    ASSERT_EQ(CActiveUploadDataThread::current(), &uploads);
    EXPECT_EQ(uploads.pendingCount(), 1u) << "group 9 does not exist";

    // The block the push carries.
    CUpload0056 push;
    push.setOutputGroups({SScreenGroupId(1), SScreenGroupId(5)});
    std::vector<uint8_t> buffer(1024, 0);
    push.setAnswerData(buffer.data(), static_cast<uint32_t>(buffer.size()));
    uint32_t n = push.doDetect();
    ASSERT_EQ(n, 32u + 16u + 2 * 20u);
    const uint8_t* b = buffer.data();
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8),
              (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0x56, 0x00, 88, 0}));
    EXPECT_EQ(bytes::getLE32(b + 8), 20u + 20u * 2);
    EXPECT_EQ(b[12], 1) << "group 5 does not exist";
    EXPECT_EQ(std::vector<uint8_t>(b + 32, b + 37), (std::vector<uint8_t>{1, 0x21, 0x22, 2, 0x44}));
    const uint8_t* e = b + 48;
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 0x31);
    EXPECT_EQ(bytes::getLE16(e + 4), 0x0102);
    EXPECT_EQ(bytes::getLE16(e + 6), 0x0304);
    EXPECT_EQ(bytes::getLE16(e + 8), 0x0506);
    EXPECT_EQ(bytes::getLE64(e + 12), 0x0708090A0B0C0D0Eull);
    EXPECT_EQ(e[20], 1);
    EXPECT_EQ(e[21], 0x32);

    // A buffer with room for the header and the group block only stops before the entries.
    std::vector<uint8_t> tight(48, 0);
    push.setAnswerData(tight.data(), static_cast<uint32_t>(tight.size()));
    EXPECT_EQ(push.doDetect(), 48u);
    EXPECT_EQ(bytes::getLE16(tight.data() + 6), 48);
}
