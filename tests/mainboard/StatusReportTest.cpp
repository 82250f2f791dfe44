#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/vprotocal/fta_frame/CFpgaToArmFrame0a.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "platform/ByteOrder.h"
#include "platform/emu/EmulatedBoards.h"
#include "boards/StatusFrames.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

using platform::emu::CardDescription;
using platform::emu::ChassisDescription;
using platform::emu::EmulatedBoards;
using platform::emu::StatusFault;

namespace {

constexpr ESubBoardID kCard = static_cast<ESubBoardID>(211);

// A slot card that counts the status updates reaching it and keeps the last major version.
class CountingCard : public CSubBoardSimulator {
  public:
    CountingCard(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid, CDeviceSimulator* owner)
        : CSubBoardSimulator(slot, type, family, valid, owner) {}
    SubBoardChangeFlags updateAllData(const std::shared_ptr<SFrameWrapper>& frame) override {
        ++updates;
        major = frame->data[24 + 11];
        return {};
    }
    bool checkSlot() override { return true; }
    int updates = 0;
    uint8_t major = 0;
};
const CSubBoardFactory::Register<CountingCard> regCard(kCard, EBoardSET_Input);

// Receives whole reports as the device model would.
struct Reports : IFrame0AUpdate {
    void Frame0AUpdateData(const std::vector<std::shared_ptr<SFrameWrapper>>& frames) override {
        delivered.push_back(frames.size());
    }
    std::vector<size_t> delivered;
};

std::shared_ptr<SFrameWrapper> packet(uint8_t count, uint8_t index, EFrameChannelType channel,
                                      uint16_t recordLen = 32) {
    std::vector<uint8_t> p(24 + 32, 0);
    p[16] = 0x0A;
    p[17] = count;
    p[18] = index;
    bytes::putLE16(p.data() + 22, 32);
    bytes::putLE16(p.data() + 24, recordLen);
    bytes::putLE16(p.data() + 26, 0x1000);
    auto f = std::make_shared<SFrameWrapper>();
    f->channelType = channel;
    f->assign(p.data(), p.size());
    return f;
}

void feed(CFpgaToArmFrame0a& receiver, const std::vector<std::shared_ptr<SFrameWrapper>>& packets) {
    for (const auto& p : packets) {
        receiver.setFrameWrapper(p);
        if (receiver.isComplete()) {
            receiver.process();
        }
    }
}

using statusframes::wrap;

}  // namespace

// A record shorter than its own 32-byte common part spoils its packet, which still counts in its
// report as a header without records.
TEST(StatusReport, RecordsShorterThanTheCommonPartMakeThePacketInvalid) {
    for (uint16_t len : {0, 1, 20, 31}) {
        EXPECT_FALSE(CFpgaToArmFrame0a::isFrameValid(packet(1, 0, FrameChannelType_FTA_LAN, len))) << len;
    }
    EXPECT_TRUE(CFpgaToArmFrame0a::isFrameValid(packet(1, 0, FrameChannelType_FTA_LAN, 32)));

    Reports reports;
    CFpgaToArmFrame0a receiver("CFpgaToArmFrame0a", &reports);
    feed(receiver, {packet(2, 0, FrameChannelType_FTA_LAN, 20), packet(2, 1, FrameChannelType_FTA_LAN)});
    EXPECT_EQ(reports.delivered, (std::vector<size_t>{2}));
}

// A channel never holds more than one report: a packet count of 0, a report that starts anew and
// a 256th packet without an end each empty the list, with a log line, and the next report is
// taken whole.
TEST(StatusReport, AChannelHoldsOneReportAtMost) {
    CapturedLog log;
    Reports reports;
    CFpgaToArmFrame0a receiver("CFpgaToArmFrame0a", &reports);
    const auto lan = FrameChannelType_FTA_LAN;

    feed(receiver, {packet(3, 0, lan), packet(0, 1, lan), packet(3, 2, lan)});
    EXPECT_TRUE(log.contains("0a packet count 0 on channel"));
    EXPECT_TRUE(reports.delivered.empty());

    // The last packet of a report was lost: the next report starts over and completes.
    feed(receiver, {packet(3, 0, lan), packet(3, 1, lan)});
    feed(receiver, {packet(2, 0, lan), packet(2, 1, lan)});
    EXPECT_TRUE(log.contains("0a report restarted on channel"));
    EXPECT_EQ(reports.delivered, (std::vector<size_t>{2}));

    // Packets that never end a report (their index is never the last one) pile up to 255 at most.
    std::vector<std::shared_ptr<SFrameWrapper>> endless;
    for (int i = 0; i < 256; ++i) {
        endless.push_back(packet(255, static_cast<uint8_t>(1 + i % 200), lan));
    }
    feed(receiver, endless);
    EXPECT_TRUE(log.contains("holds 256 packets without a complete report"));
    feed(receiver, {packet(1, 0, lan)});
    EXPECT_EQ(reports.delivered, (std::vector<size_t>{2, 1}));

    // Another channel's report is not disturbed by any of this.
    feed(receiver, {packet(2, 0, FrameChannelType_ARM_IIC7), packet(3, 0, lan),
                    packet(2, 1, FrameChannelType_ARM_IIC7)});
    EXPECT_EQ(reports.delivered, (std::vector<size_t>{2, 1, 2}));
}

// Every fault the emulated FPGA can put into a report leaves the board models as they were, and
// the next good report reaches them.
TEST(StatusReport, InjectedFaultsLeaveTheBoardsAloneAndTheNextGoodReportIsTaken) {
    TempDeviceRoot root;
    CapturedLog log;
    ChassisDescription chassis = ChassisDescription::defaults();
    chassis.backBoard.extra["present"] = false;
    chassis.extra["emptySlotsReported"] = false;
    for (uint16_t slot : {3, 5}) {
        CardDescription c;
        c.slot = slot;
        c.kind = "input";
        c.boardId = kCard;
        c.chips.resize(1);
        c.chips[0].majorVersion = 1;
        chassis.slots.push_back(c);
    }
    chassis.slots.erase(chassis.slots.begin(), chassis.slots.end() - 2);
    CDeviceSimulator::SOptions options;
    options.startServices = false;
    CDeviceSimulator device(options);
    CFpgaToArmFrame0a receiver("CFpgaToArmFrame0a", device.getDeviceSimulatorHelper());
    // The device data let the first sweeps of a new board go by.
    for (int i = 0; i < 8; ++i) {
        feed(receiver, wrap(EmulatedBoards::buildStatusReport(chassis)));
    }
    auto* a = device.getSubBoardSimulator<CountingCard*>(0x1003, false);
    auto* b = device.getSubBoardSimulator<CountingCard*>(0x1005, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    const StatusFault faults[] = {StatusFault::LostPacket,     StatusFault::ReorderedPackets,
                                  StatusFault::RepeatedPacket, StatusFault::RecordLenZero,
                                  StatusFault::RecordLen20,    StatusFault::PacketCountZero};
    uint8_t version = 1;
    for (StatusFault fault : faults) {
        const int before[2] = {a->updates, b->updates};
        // The faulty report carries a new version that must not arrive.
        for (auto& c : chassis.slots) {
            c.chips[0].majorVersion = static_cast<uint8_t>(version + 1);
        }
        auto packets = EmulatedBoards::buildStatusReport(chassis);
        EmulatedBoards::applyStatusFault(packets, fault);
        feed(receiver, wrap(packets));
        EXPECT_EQ(a->updates, before[0]) << static_cast<int>(fault);
        EXPECT_EQ(b->updates, before[1]) << static_cast<int>(fault);
        EXPECT_EQ(a->major, version) << static_cast<int>(fault);

        ++version;
        feed(receiver, wrap(EmulatedBoards::buildStatusReport(chassis)));
        EXPECT_EQ(a->updates, before[0] + 1) << static_cast<int>(fault);
        EXPECT_EQ(b->updates, before[1] + 1) << static_cast<int>(fault);
        EXPECT_EQ(b->major, version) << static_cast<int>(fault);
    }
}

// Faults named in the chassis description are used up one report each, in order.
TEST(StatusReport, DescribedFaultsApplyToTheNextReportsInOrder) {
    ChassisDescription chassis = ChassisDescription::defaults();
    chassis.extra["statusFaults"] = {"lost", "packetCount0", "bogus"};
    EmulatedBoards::instance().loadStatusFaults(chassis);
    EXPECT_EQ(EmulatedBoards::instance().pendingStatusFaults(), 2u);
    chassis.extra.erase("statusFaults");
    EmulatedBoards::instance().loadStatusFaults(chassis);
    EXPECT_EQ(EmulatedBoards::instance().pendingStatusFaults(), 0u);
}
