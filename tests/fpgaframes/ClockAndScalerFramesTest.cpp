#include <gtest/gtest.h>

#include "boards/FpgaStandIns.h"
#include "boards/TestInputCard.h"
#include "module/subBoard/IO/output/CSDIOutputBoardSimulator.h"
#include "module/base/simulator/CBasicData.h"
#include "module/eventCenter/EventMsgCenterManager.h"
#include "module/og/COutputGroupLayer.h"
#include "module/og/COutputGroupBasePara.h"
#include "module/og/vsync/COutputGroupVsync.h"
#include "module/subBoard/IO/input/CInputBoardSimulatorHDBaseTx4_IN.h"
#include "module/subBoard/IO/output/CFiberBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaPLLConfig.h"

// Scaler coefficient and parameter frames, output-mode frames of the fibre and HDBaseT cards, and
// the clock-chip frames of the base configuration.
namespace {

using Bytes = std::vector<uint8_t>;

Bytes dataOf(const Bytes& frame) {
    return Bytes(frame.begin() + 32, frame.end());
}

class HdbtInCard : public TestInputCard<CInputBoardSimulatorHDBaseTx4_IN> {
  public:
    HdbtInCard(uint16_t slot) : TestInputCard(slot, CInputBoardSimulatorHDBaseTx4_IN::kType, 4) {}
};

class FiberCard : public CFiberBoardSimulator {
  public:
    FiberCard(uint16_t slot, const std::vector<uint8_t>& chips)
        : CFiberBoardSimulator(slot, static_cast<ESubBoardID>(0x81), EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(0x81), EBoardSET_Output, 1);
        uint8_t idx = 0;
        for (uint8_t chip : chips) {
            auto* p = createPortSimulator<CNetportSimulator>(static_cast<EVideoPortType>(129),
                                                             SAllChipIdx(chip), SFpgaChipPort(idx), this);
            p->setPortIdxToBoard(idx++);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

// A model's clock configuration: boards from slot 0x1010 up are served by chip 0, the others by
// chip 1; each board drives output 0 of its chip.
class TestPllConfig : public CArmToFpgaPLLConfig {
  public:
    TestPllConfig() : CArmToFpgaPLLConfig(EDeviceID_Varduna, "CArmToFpgaPLLConfig") {}
    SFrameWrapperList setPLLConfig_ex_trellan_5338_01(const std::vector<SBoard>&) override { return {}; }
    SFrameWrapperList setPLLConfig_ex_trellan_5345_04(const std::vector<SBoard>&) override { return {}; }
    void fillOutputClocksVersion0(tagSSOutputClk5345*, uint16_t, double) override {}
    void fillOutputClocksVersion1(tagSSOutputClk5345* outputs, uint16_t slotToFpga, double f) override {
        tagSSOutputClk5345& o = outputs[(slotToFpga >= 0x1010 ? 0 : 1) * kSi5345OutputCount];
        o.enabled = 1;
        o.frequency = f;
    }
    std::set<SI5345ChipIdx> GetSI5345ChipIdx(const std::vector<SBoard>& boards) override {
        std::set<SI5345ChipIdx> out;
        for (const auto& b : boards) {
            out.insert(b.slot >= 0x1010 ? 0 : 1);
        }
        return out;
    }
    bool NeedStandAlone_hdbt(uint16_t, SI5345ChipIdx, tagSA2FSetPLLConfig&) override { return false; }
};

struct ScalerAndClockFrames : FpgaFrameFixture {
    TestPllConfig pll;
    std::shared_ptr<COutputGroup> videoGroup(uint8_t idx, StandInVideoCard* card, uint8_t vsyncMode) {
        auto og = makeGroup(idx, {{card->getBoardKey(), 0}});
        og->getBasePara()->SetOGScreenType(0);
        tagSOGVsyncInfo v;
        v.sourceType = vsyncMode;
        og->getVsync()->setVsyncInfo(v);
        return og;
    }
};

}  // namespace

TEST_F(ScalerAndClockFrames, CoefficientTableFrame) {
    auto* card = chassis->add(new StandInNetCard(0x1010, {0}));
    auto* loose = chassis->add(new StandInNetCard(0x1011, {0}));
    makeGroup(5, {{card->getBoardKey(), 0}});
    auto frames = bytesOf(CArmToFpgaFrame::setTagCoefficient_ex({card->getBoardKey(), loose->getBoardKey()}));
    ASSERT_EQ(frames.size(), 1u) << "a board without a group gets none";
    const Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 166u);
    EXPECT_EQ(bytes::getLE16(d.data() + 14), 150);
    EXPECT_EQ(d[4], 1);
    EXPECT_EQ(d[5], 5);
    EXPECT_EQ(d[16], 0x19);
    EXPECT_EQ(d[22], 16);
    EXPECT_EQ(bytes::getLE16(d.data() + 24), 4);
    EXPECT_EQ(d[26], 1);
    EXPECT_EQ(d[27], 1);
    EXPECT_EQ(d[28], 10);
    auto coef = [&](int p, int t) {
        return static_cast<int16_t>(bytes::getLE16(d.data() + 38 + 8 * p + 2 * t));
    };
    EXPECT_EQ(coef(0, 1), 1024);
    EXPECT_EQ(coef(1, 0), -36);
    EXPECT_EQ(coef(8, 0), -64);
    EXPECT_EQ(coef(8, 2), 576);
    EXPECT_EQ(coef(15, 3), -36);
}

TEST_F(ScalerAndClockFrames, ScalerFramesPerLayerWithOneCounterPerCall) {
    auto* card = chassis->add(new StandInNetCard(0x1010, {0}));
    auto* empty = chassis->add(new StandInNetCard(0x1011, {0}));
    auto* orphan = chassis->add(new StandInNetCard(0x1012, {0}));
    makeGroup(2, {{card->getBoardKey(), 0}, {empty->getBoardKey(), 0}});
    std::vector<SSendToFpgaLayerInfo> layers(3);
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i].sourceSlot = i == 1 ? 0 : 0x1001;
        layers[i].layerValid = i == 0 ? 1 : 0;
        layers[i].scalerData.fill(static_cast<uint8_t>(0x10 + i));
    }
    card->setLayerParamsForFpga(layers);
    const std::vector<SBoard> keys = {card->getBoardKey(), empty->getBoardKey(), orphan->getBoardKey()};
    auto first = bytesOf(CArmToFpgaFrame::setScalerParam_ex(keys));
    auto second = bytesOf(CArmToFpgaFrame::setScalerParam_ex(keys));
    ASSERT_EQ(first.size(), 3u) << "layers 0 and 2, the empty board's no-layers frame; none for the orphan";
    const Bytes a = dataOf(first[0]);
    const Bytes b = dataOf(first[1]);
    const Bytes none = dataOf(first[2]);
    ASSERT_EQ(a.size(), 96u);
    EXPECT_EQ(a[16], 0x1A);
    EXPECT_EQ(bytes::getLE16(a.data() + 14), 80);
    EXPECT_EQ(a[5], 2);
    EXPECT_EQ(a[19], 3);
    EXPECT_EQ(bytes::getLE16(a.data() + 20), 0);
    EXPECT_EQ(a[22], 1);
    EXPECT_EQ(a[23], 1);
    EXPECT_EQ(a[32], 0x10);
    EXPECT_EQ(bytes::getLE16(b.data() + 20), 2);
    EXPECT_EQ(b[22], 0);
    EXPECT_EQ(b[95], 0x12);
    EXPECT_EQ(bytes::getLE16(none.data() + 1), 0x1011);
    EXPECT_EQ(none[19], 0);
    EXPECT_EQ(none[23], 0);
    EXPECT_TRUE(std::all_of(none.begin() + 32, none.end(), [](uint8_t v) { return v == 0; }));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(dataOf(first[i])[18], a[18]);
        EXPECT_EQ(dataOf(second[i])[18], static_cast<uint8_t>(a[18] + 1));
    }
    // The delete frames count on their own.
    auto del = bytesOf(CArmToFpgaFrame::deleteScalerParam_ex(keys));
    ASSERT_EQ(del.size(), 3u);
    EXPECT_EQ(dataOf(del[2])[5], 0) << "no group";
    auto third = bytesOf(CArmToFpgaFrame::setScalerParam_ex(keys));
    EXPECT_EQ(dataOf(third[0])[18], static_cast<uint8_t>(a[18] + 2));
    EXPECT_EQ(SBoard(0, ESubBoardID_None).debugStr(), "SBoard slot0 board0");
}

TEST_F(ScalerAndClockFrames, OutputModesOfHdbtAndFibreCards) {
    auto* in = chassis->add(new HdbtInCard(0x1003));
    in->setHDbaseTInWorkMode(2);
    auto frames = bytesOf(CArmToFpgaFrame::setFiberOutputMode_ex(0x1003, in->GetBoardType()));
    ASSERT_EQ(frames.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Bytes d = dataOf(frames[i]);
        ASSERT_EQ(d.size(), 32u) << "23 bytes, padded on the raw link";
        EXPECT_EQ(d[16], 0x56);
        EXPECT_EQ(d[7], i);
        EXPECT_EQ(Bytes(d.begin() + 17, d.begin() + 23), (Bytes{0x01, 0x00, 0x02, 0x02, 0x02, 0x02}));
    }
    in->setHDbaseTInWorkMode(1);
    frames = bytesOf(CArmToFpgaFrame::setFiberOutputMode_ex(0x1003, in->GetBoardType()));
    EXPECT_EQ(dataOf(frames[0])[19], 3);

    auto* fiber = chassis->add(new FiberCard(0x1012, {0, 1, 1}));
    fiber->setFiberOutPutMode(2);
    frames = bytesOf(CArmToFpgaFrame::setFiberOutputMode_ex(0x1012, fiber->GetBoardType()));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(dataOf(frames[1])[7], 1);
    const Bytes f0 = dataOf(frames[0]);
    EXPECT_EQ(Bytes(f0.begin() + 17, f0.begin() + 23), (Bytes{0x00, 0x00, 0x03, 0x03, 0x01, 0x01}));
    EXPECT_TRUE(CArmToFpgaFrame::setFiberOutputMode_ex(0x1013, fiber->GetBoardType()).empty());
    EXPECT_TRUE(CArmToFpgaFrame::sendHdbtRelateFrames_ex(0x1012, static_cast<ESubBoardID>(16)).empty());
}

TEST_F(ScalerAndClockFrames, ChipStatusAndRegisterImagesByVsyncMode) {
    EXPECT_EQ(pll.GetSI5345ChipStatus(7), 2);
    pll.SetSI5345ChipStatus(7, 1);
    EXPECT_EQ(pll.GetSI5345ChipStatus(7), 2);
    EXPECT_EQ(pll.GetSI5345ChipStatus(1), 2);
    auto* card = chassis->add(new StandInVideoCard(0x1001, 1));
    auto og = videoGroup(3, card, 1);
    EXPECT_TRUE(pll.setPLLConfig_ex_trellan_5345_03({card->getBoardKey()}).empty()) << "no back board";
    addBackBoard();
    auto frames = bytesOf(pll.setPLLConfig_ex_trellan_5345_03({card->getBoardKey()}));
    ASSERT_EQ(frames.size(), 1u);
    Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 16u + 542u);
    EXPECT_EQ(bytes::getLE16(d.data() + 1), 241);
    EXPECT_EQ(d[6], 241);
    EXPECT_EQ(d[16], 0x6A);
    EXPECT_EQ(d[18], 3);
    EXPECT_EQ(d[19], 1) << "chip 1 serves the board";
    EXPECT_EQ(bytes::getLE16(d.data() + 22), 532);
    EXPECT_EQ(bytes::getLE16(d.data() + 24), 532);
    EXPECT_TRUE(std::equal(d.begin() + 26, d.end(), CArmToFpgaPLLConfig::registersInput().begin()));
    EXPECT_EQ(pll.GetSI5345ChipStatus(1), 1);

    tagSOGVsyncInfo v;
    v.sourceType = 2;
    og->getVsync()->setVsyncInfo(v);
    d = dataOf(bytesOf(pll.setPLLConfig_ex_trellan_5345_03({card->getBoardKey()}))[0]);
    EXPECT_TRUE(std::equal(d.begin() + 26, d.end(), CArmToFpgaPLLConfig::registersDefault().begin()));
    EXPECT_EQ(pll.GetSI5345ChipStatus(1), 0);
    const auto& out = CArmToFpgaPLLConfig::registersVardunaOut();
    EXPECT_EQ(out[116], 0x19);
    EXPECT_EQ(out[136], 0x1C);
    EXPECT_EQ(out[117], CArmToFpgaPLLConfig::registersDefault()[117]);
    EXPECT_TRUE(pll.setPLLConfig_ex_trellan_5345_03(og, std::vector<uint8_t>(531)).empty());
}

TEST_F(ScalerAndClockFrames, FeedbackDividerOfAGenlockReference) {
    addBackBoard();
    auto* card = chassis->add(new StandInVideoCard(0x1010, 1));
    videoGroup(4, card, 1);
    tagSGenlockInfo g;
    g.value = 1125;
    g.frequency = 30.0f;
    helper->getBasicData()->SetGenlockInfo(g);
    auto list = pll.setPLLConfig_ex_trellan_5345_06({card->getBoardKey()});
    std::vector<Bytes> writes;
    size_t delays = 0;
    for (const auto& f : list) {
        if (f->isDelayFrame) {
            ++delays;
            EXPECT_EQ(f->interval.getValue(), 20000u);
        } else {
            writes.push_back(dataOf(bytesOf(f)));
        }
    }
    ASSERT_EQ(writes.size(), 2u + 7u + 4u + 2u);
    EXPECT_EQ(delays, writes.size());
    auto reg = [](const Bytes& w) { return std::make_pair((w[28] << 8) | w[29], w[30]); };
    EXPECT_EQ(writes[0][18], 6);
    EXPECT_EQ(writes[0][19], 0);
    EXPECT_EQ(reg(writes[0]), std::make_pair(0x0B44, uint8_t{0x2F}));
    EXPECT_EQ(reg(writes[1]), std::make_pair(0x0521, uint8_t{0x2B}));
    // 270 GHz / 33,750 = 8,000,000 exactly: numerator 8,000,000 x 2^31, denominator 2^31.
    uint64_t num = 0;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(reg(writes[2 + i]).first, 0x0515 + i);
        num |= static_cast<uint64_t>(reg(writes[2 + i]).second) << (8 * i);
    }
    EXPECT_EQ(num, 8000000ull << 31);
    uint32_t den = 0;
    for (int i = 0; i < 4; ++i) {
        den |= static_cast<uint32_t>(reg(writes[9 + i]).second) << (8 * i);
    }
    EXPECT_EQ(den, 0x80000000u);
    EXPECT_EQ(reg(writes[13]), std::make_pair(0x0520, uint8_t{1}));
    EXPECT_EQ(reg(writes[14]), std::make_pair(0x001C, uint8_t{1}));

    // 1125 lines at 59.94 Hz: 66,375 lines a second, a fraction normalised to bit 31.
    g.frequency = 59.94f;
    helper->getBasicData()->SetGenlockInfo(g);
    writes.clear();
    for (const auto& f : pll.setPLLConfig_ex_trellan_5345_06({card->getBoardKey()})) {
        if (!f->isDelayFrame) {
            writes.push_back(dataOf(bytesOf(f)));
        }
    }
    ASSERT_EQ(writes.size(), 15u);
    EXPECT_EQ(reg(writes[0]), std::make_pair(0x0B44, uint8_t{0x0F}));
    EXPECT_EQ(reg(writes[1]), std::make_pair(0x0521, uint8_t{0x3B}));
    num = 0;
    for (int i = 0; i < 7; ++i) {
        num |= static_cast<uint64_t>(reg(writes[2 + i]).second) << (8 * i);
    }
    EXPECT_EQ(num, 16106127360000000ull);
}

TEST_F(ScalerAndClockFrames, OutputDividersAndStandAloneSdiEntries) {
    addBackBoard();
    auto* card = chassis->add(new StandInVideoCard(0x1010, 1));
    videoGroup(6, card, 2);
    tagSVibVideoEDID e;
    e.width = 1920;
    e.height = 1080;
    e.refresh100 = 6000;
    e.flags = 2 << tagSVibVideoEDID::kStandardShift;
    card->setVideoEDID(e);
    auto frames = bytesOf(pll.setPLLConfig_ex_trellan_5345_05({card->getBoardKey()}));
    ASSERT_EQ(frames.size(), 1u);
    const Bytes d = dataOf(frames[0]);
    ASSERT_EQ(d.size(), 16u + 206u);
    EXPECT_EQ(d[18], 5);
    EXPECT_EQ(d[19], 0);
    EXPECT_EQ(bytes::getLE16(d.data() + 22), 196);
    // MultiSynth 0: 13.5 GHz over twice the HDMI 1.4 port's halved 148.5 MHz clock.
    EXPECT_EQ(d[30], 1);
    EXPECT_EQ(bytes::getLE64(d.data() + 31), 13500000000ull);
    EXPECT_EQ(bytes::getLE32(d.data() + 39), 148500000u);

    tagSA2FSetPLLConfig data;
    EXPECT_TRUE(pll.NeedStandAlone_3GSDI(4108, 1, data));
    EXPECT_EQ(data.entries[2].enabled, 1);
    EXPECT_EQ(data.entries[2].denominator, 296703000u);
    tagSA2FSetPLLConfig other;
    EXPECT_FALSE(pll.NeedStandAlone_3GSDI(4108, 0, other));
    EXPECT_EQ(other.entries[2].enabled, 0);
    EXPECT_TRUE(pll.NeedStandAlone_3GSDI(4111, 0, other));
    EXPECT_EQ(other.entries[4].enabled, 1);
}

TEST_F(ScalerAndClockFrames, HdcpFramesOfInputsAndVideoOutputs) {
    auto* input = chassis->add(new TestInputCard<>(0x1001, static_cast<ESubBoardID>(33), 2));
    auto* inPort = input->getPortSimulator<CInputPortSimulator*>(0);
    EXPECT_TRUE(CArmToFpgaFrame::setSubBoardHdcpEnable_ex(0x1001, input->GetBoardType()).empty())
        << "not supported";
    inPort->setHdcpInfo({1, 1, 1});
    auto frames = bytesOf(CArmToFpgaFrame::setSubBoardHdcpEnable_ex(0x1001, input->GetBoardType()));
    ASSERT_EQ(frames.size(), 1u);
    const Bytes d = dataOf(frames[0]);
    EXPECT_EQ(bytes::getLE16(d.data() + 14), 19);
    EXPECT_EQ(d[16], 0x0B);
    EXPECT_EQ(d[17], 0x02);
    EXPECT_EQ(d[22], 1);
    EXPECT_EQ(d[23], 1);
    EXPECT_EQ(d[24], 0xFF);

    // A video output board fed by the protected input whose port cannot carry HDCP goes dark.
    auto* card = chassis->add(new StandInVideoCard(0x1010, 1));
    auto og = videoGroup(5, card, 2);
    tagSOGLayerInfo layer;
    layer.video.slot = 0x1001;
    layer.video.boardType = input->GetBoardType();
    layer.video.videoIdx = 0;
    og->getLayer()->setRawLayers({layer});
    const size_t events = EventMsgCenterManager::getInstance().getOgHdcpSupportEvents().size();
    EXPECT_TRUE(CArmToFpgaFrame::setSubBoardHdcpEnable_ex(0x1010, StandInVideoCard::kType).empty());
    EXPECT_TRUE(card->ports[0]->getHdcpScreenOff());
    EXPECT_TRUE(og->getHasNotSupportHdcpBoardFlag());
    auto published = EventMsgCenterManager::getInstance().getOgHdcpSupportEvents();
    ASSERT_EQ(published.size(), events + 1);
    EXPECT_EQ(published.back(), std::make_pair(uint8_t{5}, true));

    // With HDCP on the port the picture comes back and the frame switches HDCP on.
    card->ports[0]->setHdcpInfo({1, 0});
    frames = bytesOf(CArmToFpgaFrame::setSubBoardHdcpEnable_ex(0x1010, StandInVideoCard::kType));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(dataOf(frames[0])[23], 1);
    EXPECT_FALSE(card->ports[0]->getHdcpScreenOff());
    EXPECT_FALSE(og->getHasNotSupportHdcpBoardFlag());
    // Unprotected input: on unless the port's mode is off.
    inPort->setHdcpInfo({1, 1, 0});
    card->ports[0]->setHdcpInfo({1, 2});
    frames = bytesOf(CArmToFpgaFrame::setSubBoardHdcpEnable_ex(0x1010, StandInVideoCard::kType));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(dataOf(frames[0])[23], 0);
}

namespace {
class SdiAt : public CSDIOutputBoardSimulator {
  public:
    explicit SdiAt(uint16_t slot)
        : CSDIOutputBoardSimulator(slot, static_cast<ESubBoardID>(167), EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(167), EBoardSET_Output, 1);
        SetBoardValid(1);
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
    void portConfigTo68FrameParam(uint8_t*) const override {}
};
}  // namespace

TEST_F(ScalerAndClockFrames, SdiBoardsAtWholeRatesRunOnTheIntegerClock) {
    auto* sdi = chassis->add(new SdiAt(4108));
    sdi->setCurrTimingId(3);
    sdi->setSDIPortConfig({uint64_t{5994} << 32, 0});
    tagSA2FSetPLLConfig data;
    EXPECT_TRUE(pll.NeedStandAlone_3GSDI(4108, 1, data));
    EXPECT_EQ(data.entries[2].denominator, 296703000u);
    sdi->setSDIPortConfig({uint64_t{5000} << 32, 0});
    EXPECT_TRUE(pll.NeedStandAlone_3GSDI(4108, 1, data));
    EXPECT_EQ(data.entries[2].denominator, 297000000u);
}
