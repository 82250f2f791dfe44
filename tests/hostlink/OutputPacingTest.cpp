#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "HostFrameBuilder.h"
#include "LoopSupport.h"
#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "core/output/COutputManager.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"

namespace {

// Catches what the output threads hand to the serial writers, with the data manager's clock.
class SerialCapture : public ::testing::Test {
  protected:
    struct Sent {
        std::shared_ptr<SFrameWrapper> frame;
        uint64_t at;
    };

    void SetUp() override {
        for (auto type : {FrameChannelType_ATH_RS232, FrameChannelType_ATLA_RS232}) {
            loop().setChannelWriter(type, [this](const std::shared_ptr<SFrameWrapper>& f) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sent.push_back({f, dm()->getTimeStamp()});
            });
        }
    }
    void TearDown() override {
        for (auto type : {FrameChannelType_ATH_RS232, FrameChannelType_ATLA_RS232}) {
            loop().setChannelWriter(type, nullptr);
        }
        COutputManager::setSerialDescriptors(0, 0, 0);
    }
    static CLibevent& loop() { return CSingleton<CLibevent>::getInstance(); }
    static CDataManager* dm() { return CCenterManager::getInstance().getDataManager(); }

    static std::shared_ptr<SFrameWrapper> frame(EFrameChannelType type, uint8_t marker,
                                                uint32_t intervalUs = 0, uint32_t previousUs = 0) {
        auto w = wrapBytes(std::vector<uint8_t>(20, marker), type);
        w->interval = CframeIntervalUs(intervalUs);
        w->previousInterval = CframeIntervalUs(previousUs);
        return w;
    }
    std::vector<Sent> waitSent(size_t n) {
        looptest::waitFor([&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_sent.size() >= n;
        });
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

    std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

}  // namespace

TEST_F(SerialCapture, FramesAreNumberedInOrderAndSerialDescriptorsFilledIn) {
    COutputManager::setSerialDescriptors(31, 32, 33);
    auto toLight = frame(FrameChannelType_ATLA_RS232, 1);
    auto toExternal = frame(FrameChannelType_ATH_RS232, 2);
    auto ownFd = frame(FrameChannelType_ATLA_RS232, 3);
    ownFd->interface.fd = 77;
    auto usb = frame(FrameChannelType_HTA_USB, 4);
    for (const auto& f : {toLight, usb, toExternal, ownFd}) {
        dm()->setOutputFrame(f);
    }
    auto sent = waitSent(3);
    ASSERT_EQ(sent.size(), 3u) << "a frame for the USB host channel has no thread and is dropped";
    EXPECT_EQ(sent[0].frame->interface.fd, 32);
    EXPECT_EQ(sent[1].frame->interface.fd, 33);
    EXPECT_EQ(sent[2].frame->interface.fd, 77) << "a descriptor already set is kept";
    EXPECT_EQ(sent[1].frame->tm, sent[0].frame->tm + 1);
    EXPECT_EQ(sent[2].frame->tm, sent[1].frame->tm + 1);
    EXPECT_EQ(usb->tm, 0) << "a dropped frame is not numbered";
}

TEST_F(SerialCapture, EachFrameWaitsTheIntervalBeforeItPlusItsOwnPreviousInterval) {
    // Queued in one step, so they leave in one batch.
    auto first = frame(FrameChannelType_ATH_RS232, 1, 1000);
    auto second = frame(FrameChannelType_ATH_RS232, 2, 0, 5000);
    auto third = frame(FrameChannelType_ATH_RS232, 3);
    auto* manager = CCenterManager::getInstance().getOutputManager();
    CBaseOutputThread* thread = manager->getOutputThread(FrameChannelType_ATH_RS232);
    ASSERT_NE(thread, nullptr);
    std::list<std::shared_ptr<SFrameWrapper>> batch = {first, second, third};
    thread->setOutputFrame(std::make_shared<COutputSerialFrame>(batch));
    auto sent = waitSent(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].frame, first);
    EXPECT_EQ(sent[1].frame, second);
    EXPECT_EQ(sent[2].frame, third);
    EXPECT_GE(sent[1].at - sent[0].at, 6000u) << "1,000 us after the first plus 5,000 us before the second";
    EXPECT_GE(sent[2].at - sent[1].at, 100u) << "frames of one batch leave at least 100 us apart";
}
