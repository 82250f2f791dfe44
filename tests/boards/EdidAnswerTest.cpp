#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "boards/FpgaStandIns.h"
#include "core/edid/EdidBuilder.h"
#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/fta_frame/CFpgaToArmFramea2.h"
#include "module/base/paramStore/SStoreParamItem.h"
#include "platform/emu/EmulatedBoards.h"

// EDID read-back answers: the emulated FPGA answers a port's request with the display's EDID of
// the chassis description; the handler decodes it into the port's record.
namespace {

using platform::emu::EmulatedBoards;
using platform::emu::EmulatedFpga;

struct SaveSink : ISaveParamSink {
    std::vector<SStoreParamItem> items;
    void setParamItemNew(const SStoreParamItem& item) override { items.push_back(item); }
};

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::ostringstream s;
    for (uint8_t b : bytes) {
        s << std::hex << std::setw(2) << std::setfill('0') << int(b) << ' ';
    }
    return s.str();
}

struct EdidAnswers : FpgaFrameFixture {
    SaveSink sink;
    StandInVideoCard* card = nullptr;
    std::vector<uint8_t> edid;

    void SetUp() override {
        FpgaFrameFixture::SetUp();
        setSaveParamSink(&sink);
        card = chassis->add(new StandInVideoCard(0x1010, 2));
        MyArray<uint8_t, kEdidImageSize> image{};
        GenerateEDIDDirect(EInputType_Hdmi, 1920, 1080, 60.0f, ECalTiming_Table, EBitWidth_10, 15, 1, 0, 0,
                           35, nullptr, &image);
        edid.assign(image.begin(), image.end());
        auto chassisJson = platform::emu::ChassisDescription::defaults();
        platform::emu::CardDescription out;
        out.slot = 16;  // card position 16: FPGA slot 0x1010
        out.kind = "output";
        out.boardId = StandInVideoCard::kType;
        out.chips.emplace_back();
        platform::emu::PortDescription p0;
        p0.index = 0;
        p0.extra = {{"edid", hexOf(edid)}};
        platform::emu::PortDescription p1;
        p1.index = 1;
        out.ports = {p0, p1};
        chassisJson.slots.push_back(out);
        EmulatedFpga::instance().load(chassisJson);
    }
    void TearDown() override {
        setSaveParamSink(nullptr);
        EmulatedFpga::instance().load(platform::emu::ChassisDescription::defaults());
        FpgaFrameFixture::TearDown();
    }

    // The service asks for a port's EDID; the FPGA's answer (from its head on) once it came.
    Bytes ask(uint8_t port) {
        const size_t before = answers().size();
        CArmToFpgaFrame::sendSFrameWrapper(tagSA2FCmdDeal::make(0x1010, StandInVideoCard::kType, 0, 100,
                                                                {EmulatedBoards::kCmdEdidRequest, 0, port}),
                                           "detectEDID");
        for (int i = 0; i < 4000 && answers().size() == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        auto all = answers();
        return all.size() > before ? all.back() : Bytes{};
    }
    static std::vector<Bytes> answers() {
        std::vector<Bytes> out;
        for (const auto& r : EmulatedFpga::instance().records()) {
            if (r.direction == platform::emu::FrameDirection::FromFpga && r.bytes.size() > 48 &&
                r.bytes[48] == 0xA2) {
                out.emplace_back(r.bytes.begin() + 32, r.bytes.end());
            }
        }
        return out;
    }
    static void handle(const Bytes& body) {
        auto handler = CObjectFactory::createSharedPtrObject<CBaseFrame>("CFpgaToArmFramea2");
        ASSERT_NE(handler, nullptr) << "registered by name";
        auto frame = std::make_shared<SFrameWrapper>();
        frame->assign(body.data(), body.size());
        handler->setFrameWrapper(frame);
        EXPECT_TRUE(handler->isComplete());
        EXPECT_TRUE(handler->process().empty());
    }
    uint16_t answered() { return builder().getRcvPortCnt().load(); }
    // An answer frame of our own, for the refusals.
    static Bytes answer(uint8_t flags, uint16_t edidLen, size_t bodyBytes, uint8_t invalid = 0) {
        Bytes b(29, 0);
        bytes::putLE16(b.data() + 1, 0x1010);
        b[6] = StandInVideoCard::kType;
        b[16] = 0xA2;
        b[18] = 0;
        b[24] = invalid;
        b[26] = flags;
        bytes::putLE16(b.data() + 27, edidLen);
        b.resize(29 + bodyBytes, 0);
        return b;
    }
};

}  // namespace

TEST_F(EdidAnswers, TheFpgaAnswerFillsThePortRecordAndCounts) {
    builder().getRcvPortCnt() = 0;
    const Bytes a = ask(0);
    ASSERT_EQ(a.size(), 29u + 256u);
    EXPECT_EQ(a[18], 0);
    EXPECT_EQ(a[26], 3);
    EXPECT_EQ(bytes::getLE16(a.data() + 27), 256);
    handle(a);
    const SReadBackEdidInfo r = card->ports[0]->getEdid();
    EXPECT_EQ(r.isValid, 1);
    EXPECT_EQ(r.bContactLcd, 1);
    EXPECT_EQ(r.width, 1920);
    EXPECT_EQ(r.height, 1080);
    EXPECT_EQ(r.frameRate, 6000);
    EXPECT_EQ(r.pixelFreq, 14850u);
    EXPECT_EQ(r.HTotal, 2200);
    EXPECT_EQ(r.VTotal, 1125);
    EXPECT_EQ(r.HBackPorch, 148);
    EXPECT_EQ(r.HsyncPol, 1);
    // Colour depth 0 (EDID 1.3 names none), RGB, 4:4:4, 4:2:2, extension present, read back.
    EXPECT_EQ(r.flag, 0x0004 | 0x0008 | 0x0010 | 0x1000);
    EXPECT_TRUE(std::equal(r.edid.begin(), r.edid.end(), edid.begin()));
    EXPECT_EQ(answered(), 1);
    ASSERT_EQ(sink.items.size(), 1u);
    EXPECT_EQ(sink.items[0].m_params.count(card), 1u);

    // The same answer again changes nothing and saves nothing, but counts.
    handle(a);
    EXPECT_EQ(sink.items.size(), 1u);
    EXPECT_EQ(answered(), 2);

    // A port without a display: the FPGA says so, the record stays.
    const Bytes none = ask(1);
    ASSERT_GE(none.size(), 29u);
    EXPECT_EQ(none[26], 0);
    handle(none);
    EXPECT_EQ(answered(), 2);
}

TEST_F(EdidAnswers, RefusedAnswersLeaveRecordSavesAndCountAlone) {
    builder().getRcvPortCnt() = 0;
    SReadBackEdidInfo before;
    before.flag = 0xC0C0;  // bits the answer keeps
    card->ports[0]->setEdid(before);
    handle(answer(0x01, 256, 256));     // display connected, EDID not valid
    handle(answer(0x03, 513, 513));     // longer than any EDID
    handle(answer(0x03, 0, 0));         // empty
    handle(answer(0x03, 256, 255));     // body shorter than it says
    handle(answer(0x03, 256, 256, 1));  // the FPGA refused the request
    handle(Bytes(28, 0));               // nothing but the header
    EXPECT_EQ(answered(), 0);
    EXPECT_TRUE(sink.items.empty());
    EXPECT_EQ(card->ports[0]->getEdid(), before);

    // 512 bytes with a 541-byte body are taken; the record keeps the first 256 and bits 6, 7, 14, 15.
    Bytes big = answer(0x03, 512, 512);
    std::copy(edid.begin(), edid.end(), big.begin() + 29);
    std::fill(big.begin() + 29 + 256, big.end(), 0xEE);
    ASSERT_EQ(big.size(), 541u);
    handle(big);
    EXPECT_EQ(answered(), 1);
    const SReadBackEdidInfo r = card->ports[0]->getEdid();
    EXPECT_EQ(r.width, 1920);
    EXPECT_EQ(r.flag & 0xC0C0, 0xC0C0);
    EXPECT_TRUE(std::equal(r.edid.begin(), r.edid.end(), edid.begin()));

    // A short EDID is decoded from a zero-filled copy: one block reads as one without extension.
    Bytes shortOne = answer(0x03, 128, 128);
    std::copy(edid.begin(), edid.begin() + 128, shortOne.begin() + 29);
    handle(shortOne);
    EXPECT_EQ(card->ports[0]->getEdid().edid[128], 0);
    EXPECT_EQ(answered(), 2);

    // Unknown board or port: refused.
    Bytes elsewhere = big;
    bytes::putLE16(elsewhere.data() + 1, 0x1011);
    handle(elsewhere);
    Bytes noPort = big;
    noPort[18] = 5;
    handle(noPort);
    EXPECT_EQ(answered(), 2);
}

TEST_F(EdidAnswers, DetectionRequestsOnlyPortsWithADisplayAndEachAnswerIsCounted) {
    card->ports[0]->SetSignalInfo({1});
    builder().getRcvPortCnt() = 0;
    const size_t before = answers().size();
    uint16_t asked = 0;
    builder().detectEDID(asked);
    EXPECT_EQ(asked, 1);
    std::vector<Bytes> got;
    for (int i = 0; i < 4000 && got.size() <= before; ++i) {
        got = answers();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(got.size(), before + 1);
    handle(got.back());
    EXPECT_EQ(answered(), asked) << "the read-back's wait ends";
    EXPECT_EQ(card->ports[0]->getEdid().width, 1920);
}
