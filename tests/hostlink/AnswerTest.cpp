#include <gtest/gtest.h>

#include "HostFrameBuilder.h"
#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/ath_frame/CAtfileFrame.h"
#include "module/base/detectAnswer/CHostToArmFrame000100.h"
#include "module/base/detectAnswer/detectAnswer.h"

namespace {

// A block of a chosen length filled with a counting pattern after its header.
class CDetectfff0 : public IDataToHost {
  public:
    explicit CDetectfff0(std::string name) : IDataToHost(std::move(name)) { m_detectCode = 0xfff0; }
    uint32_t doDetect() override {
        uint32_t offset = 0;
        uint8_t* p = nextRecord(offset, blockLength, "SBlock");
        if (p == nullptr) {
            return offset;
        }
        writeBlockHeader(p, m_detectCode, static_cast<uint16_t>(blockLength));
        for (uint32_t i = 8; i < blockLength; ++i) {
            p[i] = static_cast<uint8_t>(i);
        }
        return offset;
    }
    static uint32_t blockLength;
};
uint32_t CDetectfff0::blockLength = 160;
REGISTER_CLASS_BY_NAME(CDetectfff0);

class SizedPush : public IDataToHost {
  public:
    SizedPush(uint32_t n) : IDataToHost("SizedPush"), length(n) {}
    uint32_t doDetect() override {
        uint32_t offset = 0;
        if (length > 0 && nextRecord(offset, length) != nullptr) {
            writeBlockHeader(m_answerData, 0x0abc, static_cast<uint16_t>(length));
        }
        return offset;
    }
    uint32_t length;
};

FrameList ask(const HostFrame& f) {
    auto handler = CObjectFactory::createSharedPtrObject<CBaseFrame>("CHostToArmFrame000100");
    handler->setFrameWrapper(f.wrapper());
    return handler->process();
}

}  // namespace

TEST(Query000100, SingleAnswerCarriesTheBlockAfterAnEightByteHeader) {
    EXPECT_EQ(CHostToArmFrame000100::detectClassName(0x0061), "CDetect0061");
    EXPECT_EQ(CHostToArmFrame000100::detectClassName(0x00A5), "CDetect00a5");
    CDetectfff0::blockLength = 160;
    auto answers = ask(queryFrame(0xfff0));
    ASSERT_EQ(answers.size(), 1u);
    const auto& a = answers[0];
    ASSERT_EQ(a->bufferSize, 168u);
    EXPECT_EQ(std::vector<uint8_t>(a->data.get(), a->data.get() + 16),
              (std::vector<uint8_t>{0xF1, 0x00, 0x00, 168, 0, 0, 0, 0, 0xAB, 0xAB, 0xAB, 0xAB, 0xf0, 0xff,
                                    160, 0}));
    EXPECT_EQ(a->data[8 + 100], 100);
    EXPECT_EQ(a->tag, "CDetectfff0");
    EXPECT_EQ(a->channelType, FrameChannelType_HTA_LAN);
}

TEST(Query000100, LargeAnswersComeInPacketsWithTheCommandIdentifier) {
    CDetectfff0::blockLength = 3000;
    auto answers = ask(queryFrame(0xfff0, true, 0x4321));
    ASSERT_EQ(answers.size(), 3u);
    const size_t payloads[] = {1400, 1400, 200};
    for (size_t i = 0; i < 3; ++i) {
        const uint8_t* p = answers[i]->data.get();
        ASSERT_EQ(answers[i]->bufferSize, payloads[i] + 26);
        EXPECT_EQ(bytes::getLE16(p), 0x00F9);
        EXPECT_EQ(p[2], 1);
        EXPECT_EQ(bytes::getLE16(p + 3), payloads[i] + 26);
        EXPECT_EQ(bytes::getLE32(p + 8), 3078u);
        EXPECT_EQ(bytes::getLE16(p + 12), 3);
        EXPECT_EQ(bytes::getLE16(p + 14), i);
        EXPECT_EQ(bytes::getLE16(p + 16), 0x4321);
        EXPECT_EQ(p[26], static_cast<uint8_t>(i == 0 ? 0xAB : (i * 1400) & 0xFF));
    }
    // Without the flag the small buffer ends the block at the last record that fits.
    auto small = ask(queryFrame(0xfff0, false));
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0]->bufferSize, 8u);
}

TEST(Query000100, UnknownCodesAndShortRequestsStillGetAHeaderOnlyAnswer) {
    auto single = ask(queryFrame(0x7777));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(single[0]->data.get(), single[0]->data.get() + single[0]->bufferSize),
              (std::vector<uint8_t>{0xF1, 0x00, 0x00, 8, 0, 0, 0, 0}));
    auto packets = ask(queryFrame(0x7777, true, 9));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0]->bufferSize, 26u);
    EXPECT_EQ(bytes::getLE32(packets[0]->data.get() + 8), 26u);
    EXPECT_EQ(bytes::getLE16(packets[0]->data.get() + 12), 1);

    HostFrame bare;
    bare.command = 0x0001;
    auto answers = ask(bare);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->bufferSize, 8u);
}

TEST(PushPackets, BlocksAreCutAt1400BytesWithTheirHeader) {
    struct Case {
        uint32_t length;
        bool end;
        std::vector<size_t> sizes;
    } cases[] = {
        {0, false, {}},
        {0, true, {32}},
        {1400, false, {1432}},
        {1401, false, {1432, 33}},
        {2800, true, {1432, 1432}},
    };
    for (const auto& c : cases) {
        SizedPush push(c.length);
        tagSInterface iface{};
        iface.source = 14;
        push.setCmdIDAndInterface(0x0102, iface);
        push.setUpdateIdx(77);
        auto frames = push.fillFrame(c.end);
        ASSERT_EQ(frames.size(), c.sizes.size()) << c.length;
        size_t i = 0;
        for (const auto& f : frames) {
            const uint8_t* p = f->data.get();
            EXPECT_EQ(f->bufferSize, c.sizes[i]);
            EXPECT_EQ(bytes::getLE16(p), 0x00F8);
            EXPECT_EQ(p[2], 1);
            EXPECT_EQ(bytes::getLE16(p + 3), c.sizes[i]);
            EXPECT_EQ(p[8], 14);
            EXPECT_EQ(bytes::getLE16(p + 10), 77);
            EXPECT_EQ(p[12], (c.end && i + 1 == frames.size()) ? 1 : 0);
            EXPECT_EQ(bytes::getLE16(p + 13), 0x0102);
            EXPECT_EQ(bytes::getLE32(p + 16), c.length + 32 * frames.size());
            EXPECT_EQ(bytes::getLE16(p + 20), frames.size());
            EXPECT_EQ(bytes::getLE16(p + 22), i);
            ++i;
        }
    }
}

TEST(PushPackets, SubPushTreeCarriesOneIndexAndRefusesDuplicates) {
    IDataToHost container("container");
    IDataToHost middle("middle");
    SizedPush leafA(40);
    SizedPush leafB(50);
    EXPECT_TRUE(container.addPushObj(&middle));
    EXPECT_TRUE(middle.addPushObj(&leafA));
    EXPECT_TRUE(container.addPushObj(&leafB));
    EXPECT_FALSE(container.addPushObj(&leafA));
    container.setUpdateIdx(9);
    EXPECT_EQ(leafA.getUpdateIdx(), 9);
    EXPECT_EQ(container.getSubPushObj<SizedPush>(), &leafA);
    auto frames = container.fillFrame(false);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.front()->bufferSize, 72u);
    EXPECT_EQ(frames.back()->bufferSize, 82u);
}

TEST(PushPackets, RecordsEndingAtCapacityFitAndOneMoreDoesNot) {
    SizedPush p(10);
    uint8_t buf[16];
    p.setAnswerData(buf, 16);
    EXPECT_NE(p.safeGetCastData(8, 8), nullptr);
    EXPECT_EQ(p.safeGetCastData(9, 8), nullptr);
    EXPECT_EQ(p.safeGetCastData(17, 0), nullptr);
    EXPECT_EQ(p.safeGetCastData(0, 17), nullptr);
}

TEST(QuickFileAnswer, DataIsCutInto1400BytePiecesBehind26ByteHeaders) {
    std::vector<uint8_t> data(1401);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    tagSInterface iface{};
    iface.fd = 5;
    auto one = CAtfileFrame::framingHeader(1, CAtfileFrame::unpacking(data.data(), 1400), 0x55, iface);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front()->bufferSize, 1426u);
    EXPECT_EQ(bytes::getLE32(one.front()->data.get() + 8), 1426u);
    auto two = CAtfileFrame::framingHeader(1, CAtfileFrame::unpacking(data.data(), 1401), 0x55, iface);
    ASSERT_EQ(two.size(), 2u);
    const uint8_t* last = two.back()->data.get();
    EXPECT_EQ(two.back()->bufferSize, 27u);
    EXPECT_EQ(std::vector<uint8_t>(last, last + 27),
              (std::vector<uint8_t>{0xFB, 0x00, 0x01, 27, 0, 0, 0, 0,    0xAD,
                                    0x05, 0,    0,    2,  0, 1, 0, 0x55, 0,
                                    0,    0,    0,    0,  0, 0, 0, 0,    static_cast<uint8_t>(1400 & 0xFF)}));
    EXPECT_EQ(two.back()->interface.fd, 5);
    EXPECT_EQ(two.back()->tag, "framingHeader");
    EXPECT_TRUE(CAtfileFrame::unpacking(data.data(), 0).pieces.empty());
}
