#include <gtest/gtest.h>

#include <event2/bufferevent.h>
#include <event2/event.h>

#include <mutex>

#include "boards/FakeChassis.h"
#include "core/loop/CLibevent.h"
#include "core/vprotocal/fta_frame/CFpgaToArmFrames.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/deviceMonitor/IMonitorManager.h"
#include "module/monitor/CMonitorManager.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "support/TempDeviceRoot.h"

using Bytes = std::vector<uint8_t>;

namespace {

std::shared_ptr<SFrameWrapper> wrap(const Bytes& b) {
    auto w = std::make_shared<SFrameWrapper>();
    w->assign(b.data(), b.size());
    w->channelType = FrameChannelType_FTA_LAN;
    return w;
}

Bytes rcvFrame(size_t size, uint8_t flags) {
    Bytes f(size, 0);
    for (size_t i = 16; i < size; ++i) {
        f[i] = static_cast<uint8_t>(i);
    }
    bytes::putLE16(f.data() + 1, 8);
    f[6] = 0x80;
    f[16] = 0xEE;
    bytes::putLE16(f.data() + 21, 5);
    if (size > 23) {
        f[23] = flags;
    }
    return f;
}

Bytes transparentPacket(uint8_t boardKind, uint8_t messageKind, uint16_t count, uint16_t index,
                        uint16_t payload = 10) {
    Bytes f(42 + payload, 0);
    bytes::putLE16(f.data() + 1, 4);
    f[6] = 0x30;
    f[16] = 0x08;
    f[17] = 0x01;
    bytes::putLE16(f.data() + 22, static_cast<uint16_t>(payload + 18));
    f[24] = boardKind;
    bytes::putLE16(f.data() + 32, count);
    bytes::putLE16(f.data() + 34, index);
    f[36] = messageKind;
    bytes::putLE16(f.data() + 40, payload);
    return f;
}

// An output card whose ports know their device-wide index.
class MappedCard : public COutputBoardSimulator {
  public:
    MappedCard(uint16_t slot, ESubBoardID type)
        : COutputBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);
    }
    void addPort(uint8_t chip, uint16_t chipPort, uint16_t global) {
        createPortSimulator<COutputPortSimulator>(EVideoPortType_None, SAllChipIdx(chip),
                                                  SFpgaChipPort(chipPort), this)
            ->SetGlobalPortIdx(SGlobalPort(global));
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

// The health engine as the monitoring manager sees it: records the pauses it is asked for.
struct RecordingEngine : IMonitorManager {
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<int>& pauses() {
        static std::vector<int> p;
        return p;
    }
    void monitorSwitchFun(MonitorMessage::tagMonitorSwitch) override {}
    void stopRcvCaputreAndRestart(int ms) override {
        std::lock_guard<std::mutex> lock(mutex());
        pauses().push_back(ms);
    }
    static std::vector<int> taken() {
        std::lock_guard<std::mutex> lock(mutex());
        auto out = pauses();
        pauses().clear();
        return out;
    }
};

Bytes rcvFrameAt(uint16_t slot, uint8_t type, uint8_t chip, uint16_t port, uint8_t flags) {
    Bytes f = rcvFrame(40, flags);
    bytes::putLE16(f.data() + 1, slot);
    f[6] = type;
    f[7] = chip;
    bytes::putLE16(f.data() + 21, port);
    return f;
}

}  // namespace

TEST(ReceivingCardFrame, PortFieldBecomesTheDeviceWideIndexWhereTheCardAndPortAreKnown) {
    TempDeviceRoot root;
    FakeChassis chassis(root.path() + "/store");
    auto* card = chassis.add(new MappedCard(6, static_cast<ESubBoardID>(132)));
    card->addPort(1, 3, 43);
    card->addPort(2, 3, 53);
    auto* gone = chassis.add(new MappedCard(7, static_cast<ESubBoardID>(132)));
    gone->addPort(1, 3, 83);
    gone->SetBoardValid(0);
    struct Case {
        const char* what;
        Bytes frame;
        uint16_t port;
    };
    const Case cases[] = {
        {"mapped", rcvFrameAt(6, 132, 2, 3, 0x01), 53},
        {"mapped on the other chip", rcvFrameAt(6, 132, 1, 3, 0x01), 43},
        {"port field not valid", rcvFrameAt(6, 132, 2, 3, 0x00), 3},
        {"no such chip port", rcvFrameAt(6, 132, 2, 4, 0x01), 4},
        {"other board type in the slot", rcvFrameAt(6, 133, 2, 3, 0x01), 3},
        {"card not available", rcvFrameAt(7, 132, 1, 3, 0x01), 3},
    };
    CFpgaToArmFrameee handler("CFpgaToArmFrameee");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handler.setFrameWrapper(wrap(c.frame));
        ASSERT_TRUE(handler.isComplete());
        FrameList out = handler.process();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(bytes::getLE16(out[0]->data.get() + 5), c.port);
    }
}

TEST(ReceivingCardFrame, PausesTheMonitoringUnlessTheAnswersGoToTheReceivingCardClient) {
    monitorEngine::setCreator([] { return new RecordingEngine; });
    CCenterManager::getInstance().getMonitorManager()->initMonitorModule();
    CFpgaToArmFrameee handler("CFpgaToArmFrameee");
    auto passOn = [&] {
        handler.setFrameWrapper(wrap(rcvFrame(30, 0)));
        ASSERT_EQ(handler.process().size(), 1u);
    };

    // No host has asked yet; then a host of any other kind.
    CDeviceSimulatorHelper::setTransparentRcvDestination(FrameChannelType_UNKNOW, tagSInterface{});
    passOn();
    EXPECT_EQ(RecordingEngine::taken(), std::vector<int>{6000});

    event_base* base = event_base_new();
    bufferevent* bev = bufferevent_socket_new(base, -1, 0);
    auto* client = new tagSTcpClientContext;
    client->bev = bev;
    auto& loop = CSingleton<CLibevent>::getInstance();
    loop.addTcpClientContext(client);
    tagSInterface iface{};
    iface.bev = bev;
    CDeviceSimulatorHelper::setTransparentRcvDestination(FrameChannelType_HTA_LAN, iface);
    passOn();
    EXPECT_EQ(RecordingEngine::taken(), std::vector<int>{6000}) << "a client that declared nothing";

    client->source = EInterfaceSource_TransparentRcv;
    passOn();
    EXPECT_TRUE(RecordingEngine::taken().empty()) << "the receiving-card client reads the cards itself";

    CDeviceSimulatorHelper::setTransparentRcvDestination(FrameChannelType_UNKNOW, tagSInterface{});
    loop.clearTcpClientContext();
    event_base_free(base);
    monitorEngine::setCreator(nullptr);
}

TEST(ReceivingCardFrame, PassesItsMessageToTheLastTransparentRequester) {
    tagSInterface iface{};
    iface.fd = 77;
    CDeviceSimulatorHelper::setTransparentRcvDestination(FrameChannelType_HTA_LAN, iface);
    CFpgaToArmFrameee handler("CFpgaToArmFrameee");
    struct Case {
        size_t size;
        uint8_t flags;
        bool complete;
        size_t passed;
    };
    const Case cases[] = {
        {100, 0x03, true, 64},                        // the 64-byte form, whatever the frame's length
        {80, 0x03, true, 64},  {79, 0x03, false, 0},  // shorter than its 64-byte form
        {100, 0x01, true, 84},                        // every byte from offset 16
        {100, 0x07, true, 84},                        // bit 2 set: not the 64-byte form
        {24, 0x00, true, 8},   {23, 0x00, false, 0},  // no flags byte
    };
    for (const auto& c : cases) {
        Bytes f = rcvFrame(c.size, c.flags);
        handler.setFrameWrapper(wrap(f));
        ASSERT_EQ(handler.isComplete(), c.complete) << c.size << " " << int(c.flags);
        if (!c.complete) {
            continue;
        }
        FrameList out = handler.process();
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0]->bufferSize, c.passed);
        EXPECT_EQ(Bytes(out[0]->data.get(), out[0]->data.get() + c.passed),
                  Bytes(f.begin() + 16, f.begin() + 16 + static_cast<long>(c.passed)));
        EXPECT_EQ(out[0]->channelType, FrameChannelType_HTA_LAN);
        EXPECT_EQ(out[0]->interface.fd, 77);
        EXPECT_EQ(bytes::getLE16(out[0]->data.get() + 5), 5) << "the port field is passed as it came";
    }
    CDeviceSimulatorHelper::setTransparentRcvDestination(FrameChannelType_UNKNOW, tagSInterface{});
}

TEST(TransparentBoardFrame, MessagesCompleteOnlyWithEveryPacketInOrder) {
    CFpgaToArmFrame0801 handler("CFpgaToArmFrame0801");
    auto feed = [&](const Bytes& f) {
        handler.setFrameWrapper(wrap(f));
        bool complete = handler.isComplete();
        if (complete) {
            handler.process();
        }
        return complete;
    };
    EXPECT_FALSE(feed(transparentPacket(2, 3, 3, 0)));
    EXPECT_FALSE(feed(transparentPacket(2, 3, 3, 1)));
    EXPECT_TRUE(feed(transparentPacket(2, 3, 3, 2)));
    // The message was processed and removed: a final packet alone does not complete it again.
    EXPECT_FALSE(feed(transparentPacket(2, 3, 3, 2)));

    // 0 then 2: dropped when the final packet shows the gap; a later whole message still passes.
    EXPECT_FALSE(feed(transparentPacket(3, 1, 3, 0)));
    EXPECT_FALSE(feed(transparentPacket(3, 1, 3, 2)));
    EXPECT_FALSE(feed(transparentPacket(3, 1, 3, 0)));
    EXPECT_FALSE(feed(transparentPacket(3, 1, 3, 1)));
    EXPECT_TRUE(feed(transparentPacket(3, 1, 3, 2)));

    // Messages of different kinds collect side by side.
    EXPECT_FALSE(feed(transparentPacket(2, 1, 2, 0)));
    EXPECT_FALSE(feed(transparentPacket(2, 2, 2, 0)));
    EXPECT_TRUE(feed(transparentPacket(2, 1, 2, 1)));
    EXPECT_TRUE(feed(transparentPacket(2, 2, 2, 1)));
}

TEST(TransparentBoardFrame, RefusesPacketsOutsideTheFormat) {
    CFpgaToArmFrame0801 handler("CFpgaToArmFrame0801");
    Bytes noPayload = transparentPacket(2, 3, 1, 0);
    bytes::putLE16(noPayload.data() + 40, 0);
    Bytes bigPayload = transparentPacket(2, 3, 1, 0);
    bytes::putLE16(bigPayload.data() + 40, 3415);
    Bytes bigTrans = transparentPacket(2, 3, 1, 0);
    bytes::putLE16(bigTrans.data() + 22, 3433);
    Bytes shortPacket = transparentPacket(2, 3, 1, 0);
    shortPacket.resize(41);
    Bytes cutPayload = transparentPacket(2, 3, 1, 0);
    cutPayload.pop_back();  // fewer payload bytes than stated
    const Bytes refused[] = {noPayload,   bigPayload, bigTrans, transparentPacket(2, 3, 2, 2),
                             shortPacket, cutPayload};
    for (const auto& f : refused) {
        EXPECT_TRUE(handler.isFrameValid(wrap(transparentPacket(2, 3, 1, 0))));
        handler.setFrameWrapper(wrap(f));
        EXPECT_FALSE(handler.isComplete());
    }
    // The central-control board's index is not checked against its count.
    EXPECT_TRUE(handler.isFrameValid(wrap(transparentPacket(3, 1, 2, 2))));
}
