#include <gtest/gtest.h>

#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"

#include <chrono>
#include <thread>

#include "ChassisFixture.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/CProcessBase.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/CGetEdidEvent.h"
#include "module/subBoard/IO/CIOBoardSimluator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/Clock.h"
#include "support/TempDeviceRoot.h"

using namespace std::chrono_literals;

namespace {

// A video output board with a number of ports.
class VideoOutBoard : public CVideoOutputBoardSimulator {
  public:
    VideoOutBoard(uint16_t slot, int ports)
        : CVideoOutputBoardSimulator(slot, static_cast<ESubBoardID>(160), EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(160), EBoardSET_Output, 1);
        for (int i = 0; i < ports; ++i) {
            auto* port = createPortSimulator<CVideoOutputPortSimulator>(
                EVideoPortType_None, SAllChipIdx(0), SFpgaChipPort(static_cast<uint16_t>(i)), this);
            port->SetSignalInfo({CVideoOutputPortSimulator::kDisplayAttachedBit});
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

struct EdidReadBack : ChassisFixture {
    platform::ManualClock clock;
    std::unique_ptr<CActiveUploadDataThread> host;

    void SetUp() override {
        ChassisFixture::SetUp();
        // Not started: what the event pushes waits here.
        host = std::make_unique<CActiveUploadDataThread>();
        ASSERT_EQ(CActiveUploadDataThread::current(), host.get());
        platform::setClock(&clock);
    }
    void TearDown() override {
        platform::setClock(nullptr);
        host.reset();
        ChassisFixture::TearDown();
    }
    // The progress values pushed (upper half) and the class names, in order.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& p : host->pendingPushes()) {
            out.push_back(p->getClassName());
        }
        return out;
    }
    std::vector<std::pair<uint16_t, uint16_t>> progress() {
        std::vector<std::pair<uint16_t, uint16_t>> out;
        for (const auto& p : host->pendingPushes()) {
            if (auto* e = dynamic_cast<CDetect008a*>(p.get())) {
                EXPECT_EQ(e->getStatus(), EDeviceWorkStatus_EdidReadBack);
                out.emplace_back(e->getInfo().state, e->getInfo().progress);
            }
        }
        return out;
    }
    // Runs the event on its own thread; `answers` ports answer while it first pauses. The manual
    // clock is moved on until the event has ended.
    void run(uint16_t answers) {
        tagSInterface iface{};
        iface.fd = 42;
        CGetEdidEvent event(0x0815, iface);
        std::thread worker([&] { event.updateProcessInfo(); });
        auto until = std::chrono::steady_clock::now() + 20s;
        while (host->pendingCount() == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(1ms);
        }
        helper->getArmToFpgaFrame()->getRcvPortCnt() = answers;
        while (!(names().size() > 0 && names().back() == "CUpload01c5") &&
               std::chrono::steady_clock::now() < until) {
            clock.advance(10ms);
            std::this_thread::sleep_for(1ms);
        }
        worker.join();
    }
};

}  // namespace

TEST_F(EdidReadBack, AllPortsAnsweringAtOnceGiveNoIntermediateProgress) {
    chassis->add(new VideoOutBoard(0x1010, 4));
    run(4);
    EXPECT_EQ(helper->getArmToFpgaFrame()->getDetectPortCnt().load(), 4);
    EXPECT_EQ(progress(), (std::vector<std::pair<uint16_t, uint16_t>>{{255, 0}, {0, 10000}}));
    EXPECT_EQ(names().back(), "CUpload01c5");
    EXPECT_EQ(host->pendingPushes().back()->getCmdId(), 0x0815);
    EXPECT_EQ(host->pendingPushes().back()->getInterface().fd, 42);
    EXPECT_FALSE(helper->getDevicesWorkStatus(EDeviceWorkStatus_EdidReadBack));
}

TEST_F(EdidReadBack, HalfTheAnswersGiveFiftyPercentInEachOfFourPasses) {
    chassis->add(new VideoOutBoard(0x1010, 4));
    run(2);
    EXPECT_EQ(progress(), (std::vector<std::pair<uint16_t, uint16_t>>{
                              {255, 0}, {255, 5000}, {255, 5000}, {255, 5000}, {255, 5000}, {0, 10000}}));
    EXPECT_EQ(names().back(), "CUpload01c5");
}

TEST_F(EdidReadBack, NoVideoOutputPortsGoStraightToTheEnd) {
    run(0);
    EXPECT_EQ(progress(), (std::vector<std::pair<uint16_t, uint16_t>>{{255, 0}, {0, 10000}}));
    EXPECT_EQ(names().size(), 3u);
}

TEST_F(EdidReadBack, ASecondRequestWhileOneRunsDoesNothing) {
    chassis->add(new VideoOutBoard(0x1010, 4));
    ASSERT_TRUE(helper->claimDeviceWorkStatus(EDeviceWorkStatus_EdidReadBack));
    EXPECT_FALSE(helper->claimDeviceWorkStatus(EDeviceWorkStatus_EdidReadBack));
    CGetEdidEvent event(1, tagSInterface{});
    event.updateProcessInfo();
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(helper->getDevicesWorkStatus(EDeviceWorkStatus_EdidReadBack));
}
