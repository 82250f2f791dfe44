#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "FakeChassis.h"
#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/atr_frame/CArmToRcvCardFrame.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmBaseFrame.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/outputPort/COutputGroupOutPort.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "platform/ByteOrder.h"
#include "platform/emu/EmulatedFpga.h"
#include "runtime/common/CSingleton.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

using namespace platform::emu;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kAll = 0xFFFF;
constexpr uint8_t kThroughBackBoard = 0x0C;

// An output board with ports on two chips, for the parameter-loading packet.
class TwoChipBoard : public COutputBoardSimulator {
  public:
    TwoChipBoard(uint16_t slot, ESubBoardID type)
        : COutputBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);  // the FPGA numbers the slot as the model does
        createPortSimulator<CInputPortSimulator>(EVideoPortType_None, SAllChipIdx(0), SFpgaChipPort(0), this);
        createPortSimulator<CInputPortSimulator>(EVideoPortType_None, SAllChipIdx(1), SFpgaChipPort(5), this);
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

// A net-port card: ports on chips 1 and 2, each with its device-wide index and link state.
class NetportCard : public CNetportOrFiberBoardSimulator {
  public:
    struct Port {
        uint8_t chip;
        uint16_t chipPort;
        uint16_t global;
        bool linked;
    };
    NetportCard(uint16_t slot, ESubBoardID type, const std::vector<Port>& ports)
        : CNetportOrFiberBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);
        for (const Port& p : ports) {
            auto* port = createPortSimulator<CNetportSimulator>(EVideoPortType_None, SAllChipIdx(p.chip),
                                                                SFpgaChipPort(p.chipPort), this);
            port->SetGlobalPortIdx(SGlobalPort(p.global));
            SFobNetportOrNobInfoData info;
            info.flag =
                p.linked ? SFobNetportOrNobInfoData::kFlagConnect : SFobNetportOrNobInfoData::kFlagBackUp;
            port->SetPortInfo(info);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

std::string hex(const Bytes& b) {
    std::string out;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof(buf), "%02x ", v);
        out += buf;
    }
    return out;
}

Bytes rawHeader() {
    taSRawContextMac mac;
    CSingleton<CLibevent>::getInstance().getRawSocketRkMac(mac);
    return Bytes(mac.bytes, mac.bytes + taSRawContextMac::kSize);
}

Bytes wrapperBytes(const std::shared_ptr<SFrameWrapper>& f) {
    return Bytes(f->data.get(), f->data.get() + f->bufferSize);
}

// A raw-link frame: header, FPGA command, zeros up to 64 bytes.
Bytes onLink(const Bytes& command) {
    Bytes out = rawHeader();
    out.insert(out.end(), command.begin(), command.end());
    if (out.size() < 64) {
        out.resize(64, 0);
    }
    return out;
}

struct RcvCardFixture : ::testing::Test {
    TempDeviceRoot root;
    std::unique_ptr<FakeChassis> chassis;

    void SetUp() override {
        CDifferenceTypeFactory::getInstance();
        CDifferenceTypeFactory::updateConfigJson(EDeviceID_Varduna, false);
        chassis = std::make_unique<FakeChassis>(root.path() + "/store");
        chassis->setSlotConfig(
            CDifferenceTypeFactory::createDifferenceTypeObj<CDeviceSlotConfig*>("CDeviceSlotConfig"));
        EmulatedFpga::instance().clearRecords();
        CSingleton<CLibevent>::getInstance().setChannelWriter(
            FrameChannelType_ATF_LAN, [](const auto& frame) {
                EmulatedFpga::instance().rawSend(frame->data.get(), frame->bufferSize);
            });
    }
    void TearDown() override {
        CSingleton<CLibevent>::getInstance().setChannelWriter(FrameChannelType_ATF_LAN, nullptr);
        chassis.reset();
        CDifferenceTypeFactory::resetCacheForTest();
    }
    void addBackBoard() {
        ASSERT_NE(
            chassis->add(dynamic_cast<CBackBoardSimulator*>(CSubBoardFactory::createSubBoardObj(
                EDeviceID_Varduna, ::kBackBoardSlot, ESubBoardID_BackBoard, EBoardSET_None, 1, nullptr))),
            nullptr);
    }
    // Receiving-card packets that reached the emulated FPGA.
    static std::vector<Bytes> packetsAtFpga() {
        std::vector<Bytes> out;
        for (const auto& r : EmulatedFpga::instance().records()) {
            if (r.direction == FrameDirection::ToFpga && r.bytes.size() > 48 && r.bytes[32] == 1 &&
                r.bytes[48] == 0xCC) {
                out.push_back(r.bytes);
            }
        }
        return out;
    }
    static std::vector<Bytes> waitPackets(size_t n) {
        for (int i = 0; i < 2000 && packetsAtFpga().size() < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return packetsAtFpga();
    }
    // A request through the back board whose data is one marker byte.
    static void sendMarker(uint8_t marker) {
        tagSSendToRcvHeader h{kAll, 0, kThroughBackBoard};
        CArmToRcvCardFrame::sendToRcv(SGlobalPort(kAll), SScreenGroupId(0), &h, &marker, 1,
                                      CframeIntervalUs(0));
    }
};

TEST_F(RcvCardFixture, BackBoardRequestReachesTheFpgaOncePerChipWithExactBytes) {
    addBackBoard();
    const Bytes data = {0x11, 0x22, 0x33};
    tagSSendToRcvHeader h{kAll, 2, 0x0D};  // group only + through the back board
    CArmToRcvCardFrame::sendToRcv(SGlobalPort(kAll), SScreenGroupId(2), &h, data.data(), 3,
                                  CframeIntervalUs(5000));
    auto sent = waitPackets(1);
    ASSERT_EQ(sent.size(), 1u) << "the back board leads to the FPGA through one chip";
    // Chip 1: the chip of the back board that carries receiving-card packets.
    const Bytes command = {0x01, 0xFF, 0xFF, 0x05, 0x01, 0x02, 0xF1, 0x01, 0,    0,    0,    0,    0,
                           0,    0x0A, 0x00, 0xCC, 0xFF, 0x00, 0x03, 0xFF, 0x03, 0x00, 0x11, 0x22, 0x33};
    EXPECT_EQ(hex(sent[0]), hex(onLink(command)));
}

// FPGA command of a receiving-card packet with one data byte.
Bytes command(uint16_t slot, uint8_t type, uint8_t chip, uint8_t flags, uint8_t group, uint16_t chipPort,
              uint16_t portCount, uint8_t data) {
    Bytes c(24, 0);
    c[0] = 1;
    bytes::putLE16(c.data() + 1, slot);
    c[3] = 5;  // 5000 us as milliseconds
    c[4] = flags;
    c[5] = group;
    c[6] = type;
    c[7] = chip;
    c[14] = 8;  // packet length: data plus 7
    c[16] = 0xCC;
    bytes::putLE16(c.data() + 17, chipPort);
    bytes::putLE16(c.data() + 19, portCount);
    c[21] = 1;
    c[23] = data;
    return c;
}

TEST_F(RcvCardFixture, EveryPortGoesToEachChipWithALinkedPortOfEveryAvailableCard) {
    addBackBoard();
    const auto type = static_cast<ESubBoardID>(132);
    // Slot 4: chip 1 has a linked port, chip 2 none (only a backup flag).
    chassis->add(new NetportCard(4, type, {{1, 0, 0, false}, {1, 1, 1, true}, {2, 0, 10, false}}));
    // Slot 6: both chips linked.
    chassis->add(new NetportCard(6, type, {{2, 3, 43, true}, {1, 0, 40, true}}));
    // Not available: passed over.
    auto* gone = chassis->add(new NetportCard(7, type, {{1, 0, 80, true}}));
    gone->SetBoardValid(0);
    // An output card that does not feed receiving cards.
    chassis->add(new TwoChipBoard(9, static_cast<ESubBoardID>(0x33)));

    const uint8_t data = 0x5E;
    tagSSendToRcvHeader h{kAll, 3, 0x02};  // bit 1 is the command's own: not handed on
    CArmToRcvCardFrame::sendToRcv(SGlobalPort(kAll), SScreenGroupId(3), &h, &data, 1, CframeIntervalUs(5000));
    auto sent = waitPackets(3);
    ASSERT_EQ(sent.size(), 3u);
    std::vector<std::string> got;
    for (const auto& b : sent) {
        got.push_back(hex(b));
    }
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {hex(onLink(command(4, 132, 1, 0, 3, 0xFFFF, 0, data))),
                                     hex(onLink(command(6, 132, 1, 0, 3, 0xFFFF, 0, data))),
                                     hex(onLink(command(6, 132, 2, 0, 3, 0xFFFF, 0, data)))};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_F(RcvCardFixture, EveryPortOfAGroupGoesToTheGroupsCardsOnly) {
    addBackBoard();
    const auto type = static_cast<ESubBoardID>(132);
    chassis->add(new NetportCard(4, type, {{1, 0, 0, true}}));
    chassis->add(new NetportCard(5, type, {{1, 0, 40, true}, {2, 0, 50, true}}));
    chassis->add(new NetportCard(6, type, {{2, 0, 80, true}}));
    auto withAreas = [&](uint8_t id, const std::vector<SBoard>& boards) {
        auto og = chassis->groups.createOutputGroup(SScreenGroupId(id));
        std::vector<tagSOGOutputPortArea> areas;
        for (const SBoard& b : boards) {
            tagSOGOutputPortArea a;
            a.board = b;
            areas.push_back(a);
        }
        og->getOutputPort()->setOutputPortAreas(areas);
    };
    withAreas(2, {SBoard(6, type), SBoard(4, type), SBoard(6, type)});
    withAreas(3, {SBoard(9, type)});  // a card that is not in the chassis
    withAreas(4, {});

    const uint8_t data = 0x3C;
    tagSSendToRcvHeader h{kAll, 2, 0x01};
    CArmToRcvCardFrame::sendToRcv(SGlobalPort(kAll), SScreenGroupId(2), &h, &data, 1, CframeIntervalUs(5000));
    auto sent = waitPackets(2);
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> got = {hex(sent[0]), hex(sent[1])};
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {hex(onLink(command(4, 132, 1, 1, 2, 0xFFFF, 0, data))),
                                     hex(onLink(command(6, 132, 2, 1, 2, 0xFFFF, 0, data)))};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    // Groups without a card of the chassis send nothing: only the marker that follows arrives.
    for (uint8_t id : {3, 4}) {
        SCOPED_TRACE(int(id));
        EmulatedFpga::instance().clearRecords();
        tagSSendToRcvHeader g{kAll, id, 0x01};
        CArmToRcvCardFrame::sendToRcv(SGlobalPort(kAll), SScreenGroupId(id), &g, &data, 1,
                                      CframeIntervalUs(0));
        sendMarker(static_cast<uint8_t>(0xD0 + id));
        auto only = waitPackets(1);
        ASSERT_EQ(only.size(), 1u);
        EXPECT_EQ(only[0][32 + 23], 0xD0 + id);
    }
}

TEST_F(RcvCardFixture, OnePortGoesToItsCardChipAndChipPort) {
    addBackBoard();
    const auto type = static_cast<ESubBoardID>(142);
    chassis->add(new NetportCard(4, type, {{1, 0, 0, true}, {1, 1, 1, false}}));
    chassis->add(new NetportCard(5, type, {{1, 0, 40, true}, {1, 6, 46, false}}));
    struct Case {
        uint16_t port;
        Bytes want;
    };
    // The link state does not matter for one port; the slot is the model's.
    const Case cases[] = {{46, onLink(command(5, 142, 1, 1, 2, 6, 1, 0x77))},
                          {1, onLink(command(4, 142, 1, 1, 2, 1, 1, 0x77))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        EmulatedFpga::instance().clearRecords();
        const uint8_t data = 0x77;
        tagSSendToRcvHeader h{c.port, 2, 0x01};
        CArmToRcvCardFrame::sendToRcv(SGlobalPort(c.port), SScreenGroupId(2), &h, &data, 1,
                                      CframeIntervalUs(5000));
        auto sent = waitPackets(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(hex(sent[0]), hex(c.want));
    }

    // A port no card holds sends nothing: the marker that follows is the only packet.
    EmulatedFpga::instance().clearRecords();
    const uint8_t data = 1;
    tagSSendToRcvHeader h{41, 0, 0};
    CArmToRcvCardFrame::sendToRcv(SGlobalPort(41), SScreenGroupId(0), &h, &data, 1, CframeIntervalUs(0));
    sendMarker(0xB1);
    auto sent = waitPackets(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][32 + 23], 0xB1);
}

TEST(NetportModel, PortInformationIsPackedAndOnlyItsFirstFourBytesCountAsAChange) {
    CNetportSimulator port(EVideoPortType_None, SAllChipIdx(1), SFpgaChipPort(2), nullptr);
    EXPECT_EQ(port.GetPortInfo(), 0u);
    SFobNetportOrNobInfoData info{0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_TRUE(port.SetPortInfo(info));
    EXPECT_EQ(port.GetPortInfo(), 0x5544332211ull);
    EXPECT_FALSE(port.SetPortInfo(info));
    info.reserved = 0x66;
    EXPECT_FALSE(port.SetPortInfo(info)) << "the fifth byte is stored but is no change";
    EXPECT_EQ(port.GetPortInfo(), 0x6644332211ull);
    for (uint8_t* field : {&info.nextPortType, &info.nextPortCnt, &info.speed, &info.flag}) {
        ++*field;
        EXPECT_TRUE(port.SetPortInfo(info));
    }
    EXPECT_TRUE(port.SetGlobalPortIdx(SGlobalPort(7)));
    EXPECT_FALSE(port.SetGlobalPortIdx(SGlobalPort(7)));
    EXPECT_EQ(port.GetGlobalPortIdx().getValue(), 7);
}

TEST(NetportModel, GlobalPortIsFoundOnItsCardAlsoBehindAFibrePort) {
    const auto type = static_cast<ESubBoardID>(146);
    NetportCard plain(4, type, {{1, 0, 0, true}, {1, 1, 1, true}});
    NetportCard fibre(5, type, {});
    // A fibre port carries its net ports as sub-ports.
    auto* fibrePort = fibre.createPortSimulator<COutputPortSimulator>(EVideoPortType_None, SAllChipIdx(0),
                                                                      SFpgaChipPort(0), &fibre);
    for (uint16_t i = 0; i < 2; ++i) {
        auto* sub = new CNetportSimulator(EVideoPortType_None, SAllChipIdx(0), SFpgaChipPort(i), &fibre);
        sub->SetGlobalPortIdx(SGlobalPort(static_cast<uint16_t>(40 + i)));
        ASSERT_TRUE(fibrePort->addSubPort(sub));
    }
    TwoChipBoard other(6, static_cast<ESubBoardID>(0x33));
    const std::vector<CSubBoardSimulator*> boards = {&other, &plain, &fibre};

    auto [card, port] = CNetportOrFiberBoardSimulator::findGlobalNetport(boards, SGlobalPort(41), true);
    EXPECT_EQ(card, &fibre);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetPortIdxToChip().getValue(), 1);
    EXPECT_EQ(CNetportOrFiberBoardSimulator::findGlobalNetport(boards, SGlobalPort(1), true).first, &plain);
    EXPECT_EQ(CNetportOrFiberBoardSimulator::findGlobalNetport(boards, SGlobalPort(2), true).first, nullptr);

    plain.SetBoardValid(0);
    EXPECT_EQ(CNetportOrFiberBoardSimulator::findGlobalNetport(boards, SGlobalPort(1), true).first, nullptr);
    EXPECT_EQ(CNetportOrFiberBoardSimulator::findGlobalNetport(boards, SGlobalPort(1), false).first, &plain);
}

TEST_F(RcvCardFixture, WrapperOfARecordCarriesItsRoutingAndPadsToSixtyFourBytes) {
    tagSA2FCmdDeal r = tagSA2FCmdDeal::make(0xFFFF, ESubBoardID_BackBoard, 1, 3, Bytes{0xCC, 1, 2});
    r.interval = CframeIntervalUs(3000);
    r.previousInterval = CframeIntervalUs(700);
    r.sendEnable = 0;
    auto f = CArmToRcvCardFrame::SendFrameTransParentToRcv_ex(r);
    EXPECT_EQ(f->channelType, FrameChannelType_ATF_LAN);
    EXPECT_EQ(f->ctlType, FrameControlType_TRANSPARENT_RCV);
    EXPECT_EQ(f->slot, 0xFFFF);
    EXPECT_EQ(f->boardType, 0xF1);
    EXPECT_EQ(f->interval.getValue(), 3000u);
    EXPECT_EQ(f->previousInterval.getValue(), 700u);
    EXPECT_EQ(f->sendEnable, 0);
    EXPECT_EQ(f->unsharedBandwithChipIdx,
              CSubBoardSimulator::isUnsharedBandwidthBoardType(ESubBoardID_BackBoard) ? 1 : 0);
    EXPECT_EQ(hex(wrapperBytes(f)), hex(onLink(r.data)));

    // A long command is not cut or padded.
    r.data.resize(tagSA2FCmdDeal::kMaxData, 0x5A);
    EXPECT_EQ(CArmToRcvCardFrame::SendFrameTransParentToRcv_ex(r)->bufferSize,
              32u + tagSA2FCmdDeal::kMaxData);
}

TEST_F(RcvCardFixture, RefusedRequestsSendNothing) {
    addBackBoard();
    CapturedLog log;
    const Bytes big(16385, 7);
    struct Case {
        const char* what;
        uint16_t port;
        uint8_t flags;
        const uint8_t* data;
        uint32_t len;
    };
    const Case cases[] = {
        {"port beyond every output board", 0xFFFE, kThroughBackBoard, big.data(), 4},
        {"no data", kAll, kThroughBackBoard, nullptr, 4},
        {"empty data", kAll, kThroughBackBoard, big.data(), 0},
        {"over 16384", kAll, kThroughBackBoard, big.data(), 16385},
        {"over 3433", kAll, kThroughBackBoard, big.data(), 3434},
        {"every port of a group that does not exist", kAll, 0x01, big.data(), 4},
        {"every port, no network-port board", kAll, 0x00, big.data(), 4},
        {"one port without a network-port board", 0, 0x00, big.data(), 4},
    };
    uint8_t marker = 0xA0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedFpga::instance().clearRecords();
        tagSSendToRcvHeader h{c.port, 9, c.flags};
        CArmToRcvCardFrame::sendToRcv(SGlobalPort(c.port), SScreenGroupId(9), &h, c.data,
                                      static_cast<uint16_t>(c.len), CframeIntervalUs(0));
        sendMarker(++marker);
        auto sent = waitPackets(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][32 + 23], marker) << "only the marker that followed was sent";
    }
    EXPECT_EQ(log.count("CArmToRcvCardFrame::sendToRcv len3434"), 1);
    EXPECT_EQ(log.count("ASSERT_PRINTF: "), 1) << "only the over-long data is logged";
    EXPECT_EQ(log.count("CArmToRcvCardFrame::sendToRcv len"), 1);

    // 3433 bytes fill the largest command exactly.
    EmulatedFpga::instance().clearRecords();
    tagSSendToRcvHeader h{kAll, 0, kThroughBackBoard};
    CArmToRcvCardFrame::sendToRcv(SGlobalPort(kAll), SScreenGroupId(0), &h, big.data(), 3433,
                                  CframeIntervalUs(0));
    auto sent = waitPackets(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 32u + 16u + 7u + 3433u);
    EXPECT_EQ(sent[0].back(), 7);
}

TEST_F(RcvCardFixture, WithoutABackBoardNothingIsSent) {
    uint8_t data = 1;
    tagSSendToRcvHeader h{kAll, 0, kThroughBackBoard};
    CArmToRcvCardFrame::sendToRcv(SGlobalPort(kAll), SScreenGroupId(0), &h, &data, 1, CframeIntervalUs(0));
    // A frame sent directly afterwards is the only one that arrives.
    tagSA2FCmdDeal r =
        tagSA2FCmdDeal::make(0xFFFF, ESubBoardID_BackBoard, 0, 0, Bytes{0xCC, 0, 0, 0, 0, 1, 0, 0x42});
    r.data[0] = 1;
    CArmToRcvCardFrame::SendFrameTransParentToRcv(r);
    auto sent = waitPackets(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][32 + 23], 0x42);
}

TEST_F(RcvCardFixture, ParameterLoadingPacketGoesToEveryPortOfEveryChip) {
    const auto type = static_cast<ESubBoardID>(0x33);
    chassis->add(new TwoChipBoard(4, type));
    chassis->add(new TwoChipBoard(6, type));
    auto frames = CArmToRcvCardFrame::loadRcvCardParam_ex({SBoard(4, type)});
    ASSERT_EQ(frames.size(), 4u) << "two ports times two chips of the one board asked";

    Bytes packet(139 + 16, 0);
    const Bytes head = {0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x33, 0x00};
    std::copy(head.begin(), head.end(), packet.begin());
    packet[14] = 139;
    packet[16] = 0xCC;
    packet[19] = 0x01;  // one port
    packet[21] = 132;
    const Bytes data = {0x06, 0x00, 0x00, 0xFF, 0xFF, 0x77};
    std::copy(data.begin(), data.end(), packet.begin() + 23);
    packet[23 + 10] = 1;
    packet[23 + 11] = 1;
    const std::pair<uint8_t, uint8_t> order[] = {{0, 0}, {0, 1}, {5, 0}, {5, 1}};  // port on chip, chip
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        Bytes want = packet;
        want[7] = order[i].second;
        want[17] = order[i].first;
        EXPECT_EQ(hex(wrapperBytes(frames[i])), hex(onLink(want)));
        EXPECT_EQ(frames[i]->slot, 4);
        EXPECT_EQ(frames[i]->boardType, 0x33);
        EXPECT_EQ(frames[i]->sendEnable, 1);
    }
    EXPECT_TRUE(CArmToRcvCardFrame::loadRcvCardParam_ex({SBoard(9, type)}).empty());
}

// The host's transparent receiving-card command, through the back board so that each request
// that is sent reaches the emulated FPGA as packets of one chip.
struct TransparentCommand : RcvCardFixture {
    std::unique_ptr<CDeviceSimulatorHelper> helper;

    void SetUp() override {
        RcvCardFixture::SetUp();
        addBackBoard();
        helper = std::make_unique<CDeviceSimulatorHelper>(nullptr, root.path() + "/helper");
    }
    void TearDown() override {
        CDeviceSimulatorHelper::setTransparentRcvDestination(FrameChannelType_UNKNOW, tagSInterface{});
        helper.reset();
        RcvCardFixture::TearDown();
    }
    static Bytes request(uint8_t flags, uint16_t len, const Bytes& data) {
        Bytes p(6, 0);
        bytes::putLE16(p.data(), kAll);
        p[2] = 1;
        p[3] = static_cast<uint8_t>(kThroughBackBoard | flags);
        bytes::putLE16(p.data() + 4, len);
        p.insert(p.end(), data.begin(), data.end());
        return p;
    }
    static Bytes frameBytes(const Bytes& payload) {
        Bytes f(16, 0);
        f[0] = 0xCD;
        bytes::putLE16(f.data() + 3, static_cast<uint16_t>(16 + payload.size()));
        bytes::putLE16(f.data() + 7, 0xFFFF);
        f.insert(f.end(), payload.begin(), payload.end());
        return f;
    }
    static void run(const Bytes& payload, int64_t fd = 0) {
        const Bytes f = frameBytes(payload);
        auto w = std::make_shared<SFrameWrapper>();
        w->assign(f.data(), f.size());
        w->channelType = FrameChannelType_HTA_LAN;
        w->interface.fd = fd;
        auto handler = std::dynamic_pointer_cast<CHostToArmBaseFrame>(
            CObjectFactory::createSharedPtrObject<CBaseFrame>("CHostToArmFrame00cd00"));
        ASSERT_NE(handler, nullptr);
        handler->setFrameWrapper(w);
        handler->localProcess();
    }
    // Data and interval byte (milliseconds) of the packets at the FPGA.
    static std::vector<std::pair<Bytes, uint8_t>> sentData(size_t n) {
        std::vector<std::pair<Bytes, uint8_t>> out;
        for (const auto& p : waitPackets(n)) {
            const size_t len = bytes::getLE16(p.data() + 32 + 21);
            out.emplace_back(Bytes(p.begin() + 32 + 23, p.begin() + 32 + 23 + static_cast<long>(len)),
                             p[32 + 3]);
        }
        return out;
    }
    static uint8_t ms(uint32_t us) {
        CFpgaFrameIntervalMs m;
        m = CframeIntervalUs(us);
        return static_cast<uint8_t>(m.getValue());
    }
};

TEST_F(TransparentCommand, ModeChoosesTheDataAndThePause) {
    Bytes piece(2100);
    for (size_t i = 0; i < piece.size(); ++i) {
        piece[i] = static_cast<uint8_t>(i * 7);
    }
    struct Case {
        const char* what;
        Bytes payload;
        std::vector<std::pair<Bytes, uint8_t>> want;
    };
    const Case cases[] = {
        {"plain", request(0, 3, {0x11, 0x22, 0x33, 0x99}), {{{0x11, 0x22, 0x33}, ms(1000)}}},
        {"0xF7 first", request(0x10, 2, {0xF7, 0x01}), {{{0xF7, 0x01}, ms(14000)}}},
        {"0xD4 first, whatever the pause flag says",
         request(0x10, 2, {0xD4, 0x02}),
         {{{0xD4, 0x02}, ms(4500)}}},
        {"explicit pause",
         request(0x10, 4, {0x58, 0x1B, 0, 0, 2, 0, 0xE1, 0xE2}),
         {{{0xE1, 0xE2}, ms(7000)}}},
        {"multi-frame: whole pieces only, the length field unused",
         request(0x02, 5, piece),
         {{Bytes(piece.begin(), piece.begin() + 1038), ms(1000)},
          {Bytes(piece.begin() + 1038, piece.begin() + 2076), ms(1000)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedFpga::instance().clearRecords();
        run(c.payload, 41);
        EXPECT_EQ(sentData(c.want.size()), c.want);
    }
    EFrameChannelType channel;
    tagSInterface iface;
    CDeviceSimulatorHelper::getTransparentRcvDestination(channel, iface);
    EXPECT_EQ(channel, FrameChannelType_HTA_LAN);
    EXPECT_EQ(iface.fd, 41) << "the answers go to the sender";
}

TEST_F(TransparentCommand, InconsistentLengthsSendNothing) {
    CapturedLog log;
    const Bytes refused[] = {
        request(0x10, 4, {0x58, 0x1B, 0, 0, 3, 0, 0xE1, 0xE2}),  // M says 3, 2 bytes follow
        request(0, 9, {1, 2, 3}),                                // L beyond the request
        Bytes{0xFF, 0xFF, 0},                                    // no whole head
    };
    uint8_t marker = 0xC0;
    for (const auto& p : refused) {
        EmulatedFpga::instance().clearRecords();
        run(p);
        sendMarker(++marker);
        auto sent = waitPackets(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][32 + 23], marker);
    }
    EXPECT_EQ(log.count("CHostToArmFrame00cd00::localProcess m_pfw->bufferSize 30 4 3"), 1);
}

TEST_F(TransparentCommand, OversizedRequestIsDumpedWithTheRequestBeforeItAndNotKept) {
    auto firstBytes = [](const Bytes& payload) {
        Bytes f = frameBytes(payload);
        f.resize(100, 0);
        std::string out;
        char buf[8];
        for (uint8_t b : f) {
            std::snprintf(buf, sizeof(buf), " %02x ", b);
            out += buf;
        }
        return out;
    };
    const Bytes before = request(0, 1, {0xAA});
    const Bytes big = request(0, 3434, Bytes(3434, 0x5A));
    run(before);
    CapturedLog log;
    run(big);
    run(big);
    // The dump lines, in order (other threads may log between them).
    std::vector<std::string> dumps;
    for (const auto& line : log.lines()) {
        if (line.rfind(" cd  00  00 ", 0) == 0) {
            dumps.push_back(line);
        }
    }
    EXPECT_EQ(log.count("CArmToRcvCardFrame::sendToRcv, lastBuf:"), 2);
    EXPECT_EQ(log.count("CArmToRcvCardFrame::sendToRcv, len=3434, currBuf:"), 2);
    EXPECT_EQ(dumps, (std::vector<std::string>{firstBytes(before), firstBytes(big), firstBytes(before),
                                               firstBytes(big)}));
    EXPECT_EQ(log.count("CArmToRcvCardFrame::sendToRcv len3434"), 2) << "the data itself was handed on";
}

TEST(RcvCardFrameClasses, ReceivingCardClassIsCreatedByNameAndProducesNothing) {
    auto frame = CObjectFactory::createSharedPtrObject<CBaseFrame>("CRcvCardToArmFrame08");
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CRcvCardToArmBaseFrame>(frame), nullptr);
    EXPECT_TRUE(frame->process().empty());
}

}  // namespace
