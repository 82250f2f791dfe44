#include <gtest/gtest.h>

#include <fstream>

#include "boards/FpgaStandIns.h"
#include "boards/TestInputCard.h"
#include "module/subBoard/IO/output/CSDIOutputBoardSimulator.h"
#include "core/edid/EdidBuilder.h"
#include "module/og/color/COutputGroupColor.h"
#include "module/og/COutputGroupLayer.h"
#include "platform/CommandRunner.h"

// Input video and EDID frames, output video timing and HDMI transmitter frames, on the frames the
// emulated FPGA records.
namespace {

using Bytes = std::vector<uint8_t>;

Bytes dataOf(const Bytes& frame) {
    return Bytes(frame.begin() + 32, frame.end());
}

// A video output card of a given type whose ports sit on the chips named.
class TypedVideoCard : public CVideoOutputBoardSimulator {
  public:
    TypedVideoCard(uint16_t slot, ESubBoardID type, const std::vector<uint8_t>& chips, uint8_t portType = 161)
        : CVideoOutputBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);
        uint8_t idx = 0;
        for (uint8_t chip : chips) {
            auto* p = createPortSimulator<CVideoOutputPortSimulator>(
                static_cast<EVideoPortType>(portType), SAllChipIdx(chip), SFpgaChipPort(idx), this);
            p->setPortIdxToBoard(idx++);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

// An input card whose ports sit on the chips named, each port with a video source.
class ChipInputCard : public CInputBoardSimulator {
  public:
    ChipInputCard(uint16_t slot, ESubBoardID type, const std::vector<uint8_t>& chips, uint8_t portType = 32)
        : CInputBoardSimulator(slot, type, EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Input, 1);
        SetBoardValid(1);
        uint8_t idx = 0;
        for (uint8_t chip : chips) {
            auto* p = createPortSimulator<CInputPortSimulator>(static_cast<EVideoPortType>(portType),
                                                               SAllChipIdx(chip), SFpgaChipPort(idx), this);
            p->setPortIdxToBoard(idx++);
            auto source = std::make_shared<CVideoSource>();
            tagSVibVideoEDID e;
            e.width = 1920;
            e.height = 1080;
            e.refresh100 = 6000;
            e.flags = 2 << tagSVibVideoEDID::kStandardShift;
            source->setVideoEDID(e);
            p->setVideoSource(source);
            ports.push_back(p);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
    std::vector<CInputPortSimulator*> ports;
};

tagSVibVideoEDID outputEdid(uint16_t w, uint16_t h, uint16_t refresh100, uint16_t flags) {
    tagSVibVideoEDID e;
    e.width = w;
    e.height = h;
    e.refresh100 = refresh100;
    e.flags = flags;
    return e;
}

struct VideoFrames : FpgaFrameFixture {};

}  // namespace

TEST_F(VideoFrames, OutputTimingGoesToTheBoardEachChipAndItsArmChip) {
    auto* card = chassis->add(new TypedVideoCard(0x1010, static_cast<ESubBoardID>(0xA1), {2, 0, 2}));
    card->setVideoEDID(outputEdid(1920, 1080, 5994, 2 << tagSVibVideoEDID::kStandardShift));
    card->setCtrlVideoInterfacArmChip(0x35);
    CArmToFpgaFrame::sendNormalComposistSerialFrames(
        CArmToFpgaFrame::setOutputVideoTiming_ex({card->getBoardKey()}));
    const auto frames = drainFrames();
    ASSERT_EQ(frames.size(), 4u);
    std::vector<uint8_t> chips;
    for (const auto& f : frames) {
        chips.push_back(dataOf(f)[7]);
    }
    EXPECT_EQ(chips, (std::vector<uint8_t>{0, 0, 2, 0x35}));
    const Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 66u);
    EXPECT_EQ(d[16], 0x68);
    EXPECT_EQ(bytes::getLE16(d.data() + 14), 50);
    EXPECT_EQ(d[18], 0xFF);
    EXPECT_EQ(d[20], 1);
    EXPECT_EQ(d[21], 16) << "59.94 Hz looks up the 60 Hz code";
    EXPECT_EQ(d[22], 0x5E);
    EXPECT_EQ(d[23], 0x3B);
    // 59.94 has no table row: CVT reduced blanking, the clock halved on an HDMI 1.4 output.
    tagSBlankTiming cvt;
    CalCVTtiming(1920, 1080, 59.94006f, 0, 1, 0, &cvt);
    EXPECT_EQ(bytes::getLE16(d.data() + 24), cvt.pixelClock / 2 / 10000);
    EXPECT_EQ(bytes::getLE16(d.data() + 26), 1920);
    EXPECT_EQ(bytes::getLE16(d.data() + 28), 160);
    EXPECT_EQ(bytes::getLE16(d.data() + 30), 1080);
    EXPECT_EQ(bytes::getLE16(d.data() + 32), cvt.vBlank);
    EXPECT_EQ(bytes::getLE16(d.data() + 34), 48);
    EXPECT_EQ(bytes::getLE16(d.data() + 36), 32);
    EXPECT_EQ(bytes::getLE16(d.data() + 38), 3);
    EXPECT_EQ(bytes::getLE16(d.data() + 40), 5);
    for (size_t i = 1; i < frames.size(); ++i) {
        Bytes other = dataOf(frames[i]);
        other[7] = 0;
        EXPECT_EQ(other, d) << "copies differ only in the chip";
    }
    // A board without port 0 gets nothing.
    auto* bare = chassis->add(new TypedVideoCard(0x1011, static_cast<ESubBoardID>(0xA1), {}));
    EXPECT_TRUE(CArmToFpgaFrame::setOutputVideoTiming_ex({bare->getBoardKey()}).empty());
}

TEST_F(VideoFrames, HdmiTransmitterModeBytesByBoardTypeAndPicture) {
    struct Case {
        uint8_t type;
        uint16_t w, h, flags;
        uint8_t mode, flagA, flagB;
    };
    const Case cases[] = {
        {178, 3840, 2160, 1, 2, 1, 1}, {178, 1920, 1080, 1, 0, 1, 1}, {178, 1280, 720, 1, 0, 0, 0},
        {178, 3840, 2160, 0, 0, 1, 1}, {166, 1920, 1080, 2, 2, 0, 0}, {164, 1920, 1080, 0, 0, 0, 1},
        {169, 1920, 1080, 1, 2, 0, 1}, {160, 1920, 1080, 1, 0, 0, 0}, {168, 1920, 1080, 0x80, 2, 0, 1},
    };
    uint16_t slot = 0x1010;
    uint8_t groupIdx = 1;
    for (const Case& c : cases) {
        auto* card = chassis->add(new TypedVideoCard(slot, static_cast<ESubBoardID>(c.type), {0}));
        card->setVideoEDID(outputEdid(c.w, c.h, 6000, c.flags));
        makeGroup(groupIdx, {{card->getBoardKey(), 0}});
        auto frames = bytesOf(CArmToFpgaFrame::setIT6615IOParam_ex({card->getBoardKey()}));
        ASSERT_EQ(frames.size(), 2u) << int(c.type);
        const Bytes d = dataOf(frames[0]);
        ASSERT_EQ(d.size(), 105u);
        EXPECT_EQ(d[16], 0x2F);
        EXPECT_EQ(d[4], 1);
        EXPECT_EQ(d[5], groupIdx);
        EXPECT_EQ(d[25], c.mode) << int(c.type) << " " << c.w;
        EXPECT_EQ(d[29], (c.flags >> 6) & 3);
        EXPECT_EQ(d[30], c.flags & 3);
        EXPECT_EQ(d[33], c.flagA) << int(c.type) << " " << c.w;
        EXPECT_EQ(d[36], c.flagB) << int(c.type) << " " << c.w;
        ++slot;
        ++groupIdx;
    }
    auto* loose = chassis->add(new TypedVideoCard(0x1020, static_cast<ESubBoardID>(178), {0}));
    EXPECT_TRUE(CArmToFpgaFrame::setIT6615IOParam_ex({loose->getBoardKey()}).empty()) << "no group";
}

TEST_F(VideoFrames, InputEdidsOfOnePortIndexOnEveryInputBoard) {
    auto* three = chassis->add(new ChipInputCard(0x1001, static_cast<ESubBoardID>(33), {0, 0, 1}));
    chassis->add(new ChipInputCard(0x1002, static_cast<ESubBoardID>(33), {0, 0}));
    auto* four = chassis->add(new ChipInputCard(0x1003, static_cast<ESubBoardID>(35), {0, 0, 1, 1}));
    tagSVibVideoEDID e = four->ports[2]->getVideoSource()->getVideoEDID();
    e.flags |= tagSVibVideoEDID::kSourceCustom << tagSVibVideoEDID::kSourceModeShift;
    e.setCustomBlanking(88, 44, 148, 4, 5, 36, 1, 1);
    four->ports[2]->getVideoSource()->setVideoEDID(e);

    EXPECT_TRUE(CArmToFpgaFrame::setInputVideoEDID_ex(0x1000, ESubBoardID_None, 0).empty());
    auto list = CArmToFpgaFrame::setInputVideoEDID_ex(kAnySlot, ESubBoardID_None, 2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back()->isDelayFrame, 1);
    EXPECT_EQ(list.back()->interval.getValue(), 10000u);
    list.pop_back();
    CArmToFpgaFrame::sendNormalComposistSerialFrames(list);
    const auto frames = drainFrames();
    ASSERT_EQ(frames.size(), 2u);
    const Bytes a = dataOf(frames[0]);
    const Bytes b = dataOf(frames[1]);
    ASSERT_EQ(a.size(), 280u);
    EXPECT_EQ(bytes::getLE16(a.data() + 1), 0x1001);
    EXPECT_EQ(a[3], 10);
    EXPECT_EQ(a[6], 33);
    EXPECT_EQ(a[7], 1) << "the port's own chip";
    EXPECT_EQ(bytes::getLE16(a.data() + 14), 264);
    EXPECT_EQ(a[16], 0x69);
    EXPECT_EQ(a[18], 2);
    EXPECT_EQ(bytes::getLE16(a.data() + 22), 256);
    EXPECT_EQ(bytes::getLE16(b.data() + 1), 0x1003);
    EXPECT_EQ(b[7], 2) << "board type 35 names its number of chips";

    // The payload is an EDID another reader takes: HDMI 2.0 with the extension for port type 32.
    for (const Bytes* d : {&a, &b}) {
        EXPECT_TRUE(ValidateEDIDData(d->data() + 24, 256));
        const std::string path = root.path() + "/edid.bin";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d->data() + 24), 256);
        platform::RealCommandRunner runner;
        auto r = runner.run({"edid-decode", path});
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("DTD 1:  1920x1080   60.000000 Hz"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Display Product Name: 'N-HDMI'"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Vendor-Specific Data Block (HDMI Forum)"), std::string::npos) << r.output;
    }
}

TEST_F(VideoFrames, InputVideoFramesForBoardsTheLayersShow) {
    auto* shown = chassis->add(new ChipInputCard(0x1001, static_cast<ESubBoardID>(33), {0, 1, 1}));
    auto* hidden = chassis->add(new ChipInputCard(0x1002, static_cast<ESubBoardID>(33), {0}));
    shown->ports[1]->setProtEnable(false);
    shown->ports[2]->setPortValid(false);
    auto og = chassis->groups.createOutputGroup(SScreenGroupId(4));
    tagSOGLayerInfo layer;
    layer.video.slot = 0x1001;
    layer.video.boardType = static_cast<ESubBoardID>(33);
    og->getLayer()->setRawLayers({layer});
    auto frames = bytesOf(CArmToFpgaFrame::setInputVideo_ex({shown->getBoardKey(), hidden->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u) << "one per chip of the shown board";
    const Bytes d0 = dataOf(frames[0]);
    const Bytes d1 = dataOf(frames[1]);
    ASSERT_EQ(d0.size(), 22u + 12u);
    EXPECT_EQ(d0[16], 0x32);
    EXPECT_EQ(d0[4], 1);
    EXPECT_EQ(bytes::getLE16(d0.data() + 14), 18);
    EXPECT_EQ(d0[20], 3);
    EXPECT_EQ(d0[22], 1);
    EXPECT_EQ(d0[26], 0) << "disabled";
    EXPECT_EQ(d0[30], 0) << "invalid";
    EXPECT_EQ(d0[7], 0);
    EXPECT_EQ(d1[7], 1);
    Bytes same = d1;
    same[7] = 0;
    EXPECT_EQ(same, d0);

    // A window of video-as-overlay brings its board in, listed or not.
    tagSOsdVideoInfo window;
    window.enable = true;
    window.slot = 0x1002;
    window.boardType = 33;
    og->getOsdVideo()->setOsdVideoInfos({window});
    frames = bytesOf(CArmToFpgaFrame::setInputVideo_ex({}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(bytes::getLE16(dataOf(frames[0]).data() + 1), 0x1002);
}

TEST_F(VideoFrames, HdrFramesFollowTheGroupSetting) {
    auto* fixed = chassis->add(new TypedVideoCard(0x1010, static_cast<ESubBoardID>(178), {0, 1}));
    fixed->setVideoEDID(outputEdid(3840, 2160, 6000, 1));
    auto* off = chassis->add(new TypedVideoCard(0x1011, static_cast<ESubBoardID>(161), {0}));
    auto* net = chassis->add(new StandInNetCard(0x1012, {0, 1, 2}));
    auto g1 = makeGroup(1, {{fixed->getBoardKey(), 0}});
    auto g2 = makeGroup(2, {{off->getBoardKey(), 0}});
    auto g3 = makeGroup(3, {{net->getBoardKey(), 0}});
    tagSOGHDR h;
    h.mode = tagSOGHDR::kModeFixed;
    g1->getColor()->SetOGHdr(h);
    auto frames = bytesOf(CArmToFpgaFrame::setOutputVideoHDR_ex({fixed->getBoardKey(), off->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u);
    const Bytes a = dataOf(frames[0]);
    ASSERT_EQ(a.size(), 104u);
    EXPECT_EQ(a[16], 0x30);
    EXPECT_EQ(a[4], 1);
    EXPECT_EQ(a[5], 1);
    EXPECT_EQ(a[7], 3) << "two chips plus one";
    EXPECT_EQ(a[40], 1);
    EXPECT_EQ(a[41], 2);
    EXPECT_EQ(a[42], 0x17);
    EXPECT_EQ(a[43], 2);
    EXPECT_EQ(a[51], 2);
    EXPECT_EQ(Bytes(a.begin() + 52, a.begin() + 68), (Bytes{0x00, 0x00, 0x00, 0x3D, 0x9F, 0x24, 0xDA, 0x8A,
                                                            0xB3, 0x1A, 0xEB, 0x09, 0x09, 0x3D, 0x47, 0x40}));
    const Bytes b = dataOf(frames[1]);
    EXPECT_EQ(b[4], 0);
    EXPECT_TRUE(std::all_of(b.begin() + 17, b.end(), [](uint8_t v) { return v == 0; }));

    // Following an input: its metadata; a sending board with three chips carries chip 4.
    auto* input = chassis->add(new ChipInputCard(0x1001, static_cast<ESubBoardID>(33), {0}));
    std::array<uint8_t, CVideoSource::kHdrInfoSize> info{};
    for (size_t i = 0; i < info.size(); ++i) {
        info[i] = static_cast<uint8_t>(i + 100);
    }
    input->ports[0]->getVideoSource()->SetHdrInfo(info);
    h.mode = tagSOGHDR::kModeFollowSource;
    h.slot = 0x1001;
    h.boardType = 33;
    h.videoIdx = 0;
    g3->getColor()->SetOGHdr(h);
    frames = bytesOf(CArmToFpgaFrame::setOutputVideoHDR_ex(OutputGroupList{g3}));
    ASSERT_EQ(frames.size(), 1u);
    const Bytes c = dataOf(frames[0]);
    EXPECT_EQ(c[7], 4);
    EXPECT_EQ(c[41], 135);
    EXPECT_EQ(c[42], 101);
    EXPECT_EQ(c[51], 107);
    EXPECT_EQ(c[52], 109);
    EXPECT_EQ(c[75], 132);
    h.videoIdx = 5;
    g3->getColor()->SetOGHdr(h);
    EXPECT_TRUE(CArmToFpgaFrame::setOutputVideoHDR_ex({net->getBoardKey()}).empty()) << "no such source port";
}

TEST_F(VideoFrames, DeletedInputVideoKeepsOnlyPortsLayersStillShow) {
    auto* card = chassis->add(new ChipInputCard(0x1001, static_cast<ESubBoardID>(33), {0, 1, 1}));
    auto og = chassis->groups.createOutputGroup(SScreenGroupId(4));
    tagSOGLayerInfo layer;
    layer.video.slot = 0x1001;
    layer.video.boardType = static_cast<ESubBoardID>(33);
    layer.video.videoIdx = 2;
    og->getLayer()->setRawLayers({layer});
    auto frames = bytesOf(CArmToFpgaFrame::deleteInputVideo_ex({card->getBoardKey(), card->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u);
    const Bytes d = dataOf(frames[0]);
    EXPECT_EQ(d[22], 0) << "enabled and valid, but in no layer";
    EXPECT_EQ(d[26], 0);
    EXPECT_EQ(d[30], 1);
    og->getLayer()->setRawLayers({});
    frames = bytesOf(CArmToFpgaFrame::deleteInputVideo_ex({card->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(dataOf(frames[1])[30], 0);
    EXPECT_EQ(dataOf(frames[1])[7], 1);

    CArmToFpgaFrame::resetErrCode(0x1001, static_cast<ESubBoardID>(33), 3);
    const auto sent = drainFrames();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes r = dataOf(sent[0]);
    EXPECT_EQ(r[16], 0x3C);
    EXPECT_EQ(r[7], 3);
    EXPECT_EQ(bytes::getLE16(r.data() + 1), 0x1001);
}

namespace {
// An SDI card whose timing table writes a recognisable pattern.
class TestSdiCard : public CSDIOutputBoardSimulator {
  public:
    TestSdiCard(uint16_t slot)
        : CSDIOutputBoardSimulator(slot, static_cast<ESubBoardID>(166), EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(166), EBoardSET_Output, 1);
        auto* p = createPortSimulator<CVideoOutputPortSimulator>(static_cast<EVideoPortType>(166),
                                                                 SAllChipIdx(0), SFpgaChipPort(0), this);
        p->setPortIdxToBoard(0);
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
    void portConfigTo68FrameParam(uint8_t* data) const override {
        for (size_t i = 18; i <= 56; ++i) {
            data[i] = static_cast<uint8_t>(i);
        }
    }
};
}  // namespace

TEST_F(VideoFrames, SdiBoardsTakeTheirTimingAndColourFromTheirPortConfiguration) {
    auto* sdi = chassis->add(new TestSdiCard(0x1010));
    sdi->setSDIPortConfig({0, (uint64_t{2} << 54) | (uint64_t{1} << 48) | (uint64_t{0x5A} << 32)});
    makeGroup(2, {{sdi->getBoardKey(), 0}});
    auto frames = bytesOf(CArmToFpgaFrame::setOutputVideoTiming_ex({sdi->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u);
    const Bytes d = dataOf(frames[0]);
    EXPECT_EQ(d[18], 18);
    EXPECT_EQ(d[21], 0) << "no VIC on SDI";
    EXPECT_EQ(d[56], 56);
    frames = bytesOf(CArmToFpgaFrame::setIT6615IOParam_ex({sdi->getBoardKey()}));
    ASSERT_EQ(frames.size(), 2u);
    const Bytes it = dataOf(frames[0]);
    EXPECT_EQ(it[29], 2);
    EXPECT_EQ(it[30], 1);
    EXPECT_EQ(it[31], 0x5A);
    EXPECT_EQ(it[36], 0) << "type 166";
}
