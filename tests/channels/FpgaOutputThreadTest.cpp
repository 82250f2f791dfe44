#include <gtest/gtest.h>

#include <thread>

#include "../hostlink/LoopSupport.h"
#include "core/output/CBaseOutputThread.h"
#include "platform/Clock.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

namespace {

// The network thread without its loop: what is queued stays in the pending table.
class InspectableLanThread : public CFpgaLanOutputThread {
  public:
    InspectableLanThread() : CFpgaLanOutputThread("CFpgaLanOutputThread") {}
    // The timer thread calls virtual hooks: it is joined before destruction begins.
    void stopTimers() { stopTimerThread(); }
    size_t pending() {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        size_t n = 0;
        for (auto& [key, slots] : m_pending) {
            for (auto& [slot, list] : slots) {
                n += list.size();
            }
        }
        return n;
    }
    size_t transparentQueued() {
        std::lock_guard<std::mutex> lock(m_ccMutex);
        return ccFrames.size();
    }
};

std::shared_ptr<COutputRawFrame> frame(EFrameControlType ctl, uint16_t slot = 2) {
    auto w = std::make_shared<SFrameWrapper>();
    uint8_t bytes[64] = {};
    w->assign(bytes, sizeof(bytes));
    w->channelType = FrameChannelType_ATF_LAN;
    w->ctlType = ctl;
    w->slot = slot;
    w->boardType = 0x80;
    return std::make_shared<COutputRawFrame>(w);
}

}  // namespace

TEST(FpgaLanOutputThread, DetectionFramesAreDroppedWhileTransparentTrafficWaits) {
    TempDeviceRoot root;
    InspectableLanThread thread;
    thread.setOutputFrame(frame(FrameControlType_DETECTRCV_AUTOMATIC));
    EXPECT_EQ(thread.pending(), 1u) << "nothing conflicts yet";

    auto transparent = frame(FrameControlType_TRANSPARENT_RCV, 3);
    thread.setOutputFrame(transparent);
    EXPECT_EQ(thread.transparentQueued(), 1u);
    auto detection = frame(FrameControlType_DETECTRCV_AUTOMATIC);
    thread.setOutputFrame(detection);
    EXPECT_EQ(thread.pending(), 2u) << "the detection frame was queued beside transparent traffic";
    // A detection frame already queued is not sent while the transparent one waits.
    EXPECT_TRUE(thread.isToDiscard(detection.get()));

    thread.outputFrameSent(transparent.get());
    EXPECT_EQ(thread.transparentQueued(), 0u);
    EXPECT_FALSE(thread.isToDiscard(detection.get()));
    thread.setOutputFrame(frame(FrameControlType_DETECTRCV_AUTOMATIC));
    EXPECT_EQ(thread.pending(), 3u);

    // Mode 1 refuses detection whatever is queued.
    thread.setOthToRcvMode(OTH_INCOMPATIBLE_AUTODETECT_RCV);
    thread.setOutputFrame(frame(FrameControlType_DETECTRCV_AUTOMATIC));
    EXPECT_EQ(thread.pending(), 3u);
    EXPECT_TRUE(thread.isToDiscard(detection.get()));
    EXPECT_FALSE(thread.isToDiscard(transparent.get()));
    EXPECT_EQ(thread.fpgaLanOutputToRcvEnumToString(OTH_INCOMPATIBLE_AUTODETECT_RCV),
              "OTH_INCOMPATIBLE_AUTODETECT_RCV");
    EXPECT_EQ(thread.fpgaLanOutputToRcvEnumToString(static_cast<EFpgaLanOutputToRcv>(7)), "");
    thread.stopTimers();
}

TEST(FpgaLanOutputThread, AutoDetectionReturnsSixSecondsAfterTheLastTransparentFrame) {
    TempDeviceRoot root;
    platform::ManualClock clock;
    platform::setClock(&clock);
    {
        InspectableLanThread thread;
        thread.setOthToRcvMode(OTH_INCOMPATIBLE_AUTODETECT_RCV);
        thread.setOutputFrame(frame(FrameControlType_TRANSPARENT_RCV));
        clock.advanceInSteps(std::chrono::milliseconds(4000), std::chrono::milliseconds(200));
        // Another transparent frame restarts the wait.
        thread.setOutputFrame(frame(FrameControlType_TRANSPARENT_RCV));
        clock.advanceInSteps(std::chrono::milliseconds(4000), std::chrono::milliseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(thread.getOthToRcvMode(), OTH_INCOMPATIBLE_AUTODETECT_RCV);
        clock.advanceInSteps(std::chrono::milliseconds(2400), std::chrono::milliseconds(200));
        EXPECT_TRUE(looptest::waitFor([&] { return thread.getOthToRcvMode() == OTH_AUTODETECT_RCV; }));
        thread.stopTimers();
    }
    platform::setClock(nullptr);
}

TEST(FpgaLanOutputThread, WaitFrameSentReturnsAtOnceForAFrameNotBeingSent) {
    TempDeviceRoot root;
    InspectableLanThread thread;
    auto f = frame(FrameControlType_UNKNOWN);
    thread.setOutputFrame(f);
    // Still pending, not part of a transfer: one look and no wait at all.
    CapturedLog log;
    thread.waitFrameSent(f->frameKey(), 0, 1000000);
    EXPECT_EQ(log.count("CFpgaLanOutputThread::waitFrameSent true"), 1);
    EXPECT_EQ(log.count("CFpgaLanOutputThread::waitFrameSent"), 1);
}
