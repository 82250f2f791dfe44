#include <gtest/gtest.h>

#include <thread>

#include "receiver/SendControl.h"
#include "transport/DeviceManager.h"
#include "transport/SendCmdReceiveData.h"
#include "transport/ThreadNotifyCallback.h"

TEST(ExchangeRecord, DefaultsAndReset) {
    CSendCmdReceiveData r;
    EXPECT_EQ(r.GetRetHRESULT(), 0x80000008u);
    EXPECT_EQ(r.GetTimeOut(), 500u);
    EXPECT_EQ(r.GetOpType(), 0x8000u);
    EXPECT_EQ(r.GetPrcClass(), 1u);
    EXPECT_EQ(r.GetAnsFrameLen(), 1024u);
    EXPECT_EQ(r.GetFrameIntervalTime(), 6000);
    EXPECT_FALSE(r.HasRetData());
    int count = 5, length = 6;
    EXPECT_FALSE(r.GetFrameCountLength(count, length));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(length, 6);
    const uint8_t p[] = {1, 2, 3};
    r.AddPacketizedSendData(p, 3);
    r.AddPacketizedSendData(p, 2);
    r.SetToDefault();
    EXPECT_EQ(r.GetSendDataPacketizedCount(), 2) << "the packets stay";
    EXPECT_EQ(r.GetSendDataLen(), 5u);
}

TEST(ExchangeRecord, AnswerPieces) {
    CSendCmdReceiveData r;
    std::vector<uint8_t> ten(10, 1), twenty(20, 2);
    r.AddReceiveBytes(ten.data(), 10);
    r.AddReceiveBytes(twenty.data(), 20);
    uint8_t out[32] = {0};
    EXPECT_EQ(r.GetAllReceiveData(out, 15), 15u);
    EXPECT_EQ(out[9], 1);
    EXPECT_EQ(out[14], 2);
    EXPECT_EQ(out[15], 0);
    EXPECT_EQ(r.GetAllReceiveData(nullptr, -1), 0u);
    EXPECT_EQ(r.GetAllReceiveDataLen(), 30u);

    CSendCmdReceiveData trim;
    std::vector<uint8_t> frame(20);
    for (int i = 0; i < 20; ++i) {
        frame[i] = static_cast<uint8_t>(i);
    }
    trim.AddReceiveBytes(frame.data(), 20);
    trim.RemoveFront8Byte();
    EXPECT_EQ(trim.GetReceiveDataLen(0), 12u);
    EXPECT_EQ(trim.GetReceiveData(0)[0], 8);
    EXPECT_EQ(trim.GetReceiveData(0)[11], 19);

    // A first piece shorter than the cut is left empty, never read past.
    CSendCmdReceiveData shortOne;
    shortOne.AddReceiveBytes(frame.data(), 3);
    shortOne.RemoveFront9Byte();
    EXPECT_EQ(shortOne.GetReceiveDataLen(0), 0u);
    EXPECT_EQ(shortOne.GetReceiveData(5), nullptr);
    EXPECT_EQ(shortOne.GetReceiveDataLen(-1), 0u);
}

TEST(ProgressChannels, LifeOfAJob) {
    auto* m = CDeviceManager::getInstance();
    m->ResetProgress();
    EXPECT_TRUE(m->GetAllProgressbFinish());
    EXPECT_EQ(m->GetCurrentProgressOpRet(3), 1u);
    m->SetCurrentProgressStart(20);
    EXPECT_FALSE(m->GetAllProgressbFinish());
    EXPECT_FALSE(m->GetCurrentProgressbFinish(20));
    m->SetCurrentProgressBeginEnd(7, 20, 60);
    m->SetCurrentProgressValue(7, 0.5f);
    EXPECT_FLOAT_EQ(m->GetCurrentProgressValue(7), 0.4f);
    m->SetCurrentProgressbFinish(7, true);
    EXPECT_FLOAT_EQ(m->GetCurrentProgressValue(7), 0.6f);
    m->SetCurrentProgressValue(0, 50);
    EXPECT_FLOAT_EQ(m->GetCurrentProgressValue(0), 50.0f);
    EXPECT_TRUE(m->CancelCurrentProgressOp(5));
    EXPECT_FALSE(m->CancelCurrentProgressOp(5));
    m->SetCurrentProgressbFinish(5, true);
    EXPECT_TRUE(m->CancelCurrentProgressOp(5));
    m->SetCurrentProgressStart(5);
    EXPECT_FALSE(m->GetCurrentProgressOpbCancel(5));
    // Indexes outside the table never reach it.
    m->SetCurrentProgressStart(45);
    m->SetCurrentProgressStart(-1);
    EXPECT_FALSE(m->CancelCurrentProgressOp(99));
    EXPECT_TRUE(m->GetCurrentProgressbFinish(45));
    m->ResetProgress();
}

TEST(WakeUp, CountsExchangesDown) {
    CThreadNotifyCallback wake;
    wake.SemaphoreInit();
    wake.ThreadWaitNotify();      // already 0
    wake.ThreadNotifyCallback();  // an answer before its count
    wake.SemaphoreIncrease();
    EXPECT_EQ(wake.SemaphoreValue(), 0);
    wake.SemaphoreIncrease();
    wake.SemaphoreIncrease();
    std::thread links([&] {
        wake.ThreadNotifyCallback();
        wake.ThreadNotifyCallback();
    });
    wake.ThreadWaitNotify();
    links.join();
    EXPECT_EQ(wake.SemaphoreValue(), 0);
}

TEST(ReceivingCardPacket, AddressedAndRawForms) {
    const uint8_t p[] = {1, 2, 3};
    CSendControl addressed(p, 3);
    ASSERT_EQ(addressed.GetBufferLen(), 15u);
    EXPECT_EQ(std::vector<uint8_t>(addressed.GetBufAddress(), addressed.GetBufAddress() + 15),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x22, 0x22, 0x33, 0x44, 0x55, 0x66, 1,
                                    2, 3}));
    EXPECT_EQ(addressed.GetPortIndex(), -1);
    EXPECT_EQ(addressed.GetScIndex(), 0u);
    CSendControl raw(p, 3, 0);
    EXPECT_EQ(raw.GetBufferLen(), 3u);
    EXPECT_EQ(raw.GetBufAddress()[2], 3);
    CSendControl empty(nullptr, 0);
    EXPECT_EQ(empty.GetBufferLen(), 12u);
    raw.SetPortIndex(4);
    raw.SetScIndex(2);
    EXPECT_EQ(raw.GetPortIndex(), 4);
    EXPECT_EQ(raw.GetScIndex(), 2u);
}
