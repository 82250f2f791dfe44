#include <gtest/gtest.h>

#include <memory>

#include "core/factory/CObjectFactory.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "platform/ByteOrder.h"

namespace {

struct Record {
    uint8_t step;
    uint16_t stepStatus;
    uint16_t startupStatus;
    uint16_t progress;
};

Record readRecord(const uint8_t* b) {
    EXPECT_EQ(bytes::getLE32(b), 0xABABABABu);
    EXPECT_EQ(bytes::getLE16(b + 4), 0x0080);
    EXPECT_EQ(bytes::getLE16(b + 6), 20);
    for (int i = 8; i <= 12; ++i) {
        EXPECT_EQ(b[i], 0) << i;
    }
    return {b[13], bytes::getLE16(b + 14), bytes::getLE16(b + 16), bytes::getLE16(b + 18)};
}

Record answer(uint32_t capacity = 64, uint32_t* length = nullptr) {
    auto detect = CObjectFactory::createSharedPtrObject<CAbsDetect>("CDetect0080");
    EXPECT_NE(detect, nullptr);
    std::vector<uint8_t> buffer(capacity, 0);
    detect->setAnswerData(buffer.data(), capacity);
    uint32_t n = detect->doDetect();
    if (length != nullptr) {
        *length = n;
    }
    if (n != 20) {
        return {};
    }
    return readRecord(buffer.data());
}

}  // namespace

TEST(Answer0080, FreshBootManagerThenReportsAndTooSmallBuffer) {
    CDeviceBootManger boot;
    Record r = answer();
    EXPECT_EQ(r.step, 0);
    EXPECT_EQ(r.stepStatus, 0);
    EXPECT_EQ(r.startupStatus, 255);
    EXPECT_EQ(r.progress, 0);

    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_BOARD_STATUS, startupStatus::kStepFailed);
    boot.setDeviceStartupStatus(startupStatus::kStartupFailed);
    boot.setDeviceStartupProgress(4321);
    r = answer();
    EXPECT_EQ(r.step, 3);
    EXPECT_EQ(r.stepStatus, 258);
    EXPECT_EQ(r.startupStatus, 257);
    EXPECT_EQ(r.progress, 4321);

    uint32_t length = 99;
    answer(19, &length);
    EXPECT_EQ(length, 0u) << "a buffer without room for the 20 bytes gets nothing";
}

TEST(Answer0080, PushCarriesTheValuesOfWhenItIsBuiltNotQueued) {
    CDeviceBootManger boot;
    CActiveUploadDataThread uploads;  // not started: the push stays queued
    boot.setDeviceStartupProgress(100);
    boot.pushDataToHost({}, UM_Queued);
    EXPECT_EQ(uploads.pendingCount(), 1u);

    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_SLOT_CARDS, startupStatus::kRunning);
    boot.setDeviceStartupProgress(6991);
    IDataToHost queuedCopy(boot);
    auto frames = queuedCopy.fillFrame(false);
    ASSERT_EQ(frames.size(), 1u);
    const auto& f = frames.front();
    ASSERT_EQ(f->bufferSize, IDataToHost::kPushHeaderSize + 20);
    Record r = readRecord(f->data.get() + IDataToHost::kPushHeaderSize);
    EXPECT_EQ(r.step, 5);
    EXPECT_EQ(r.stepStatus, 255);
    EXPECT_EQ(r.progress, 6991);
}
