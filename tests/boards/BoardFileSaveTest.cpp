#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "FakeChassis.h"
#include "StatusFrames.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "platform/Clock.h"
#include "support/TempDeviceRoot.h"

using namespace std::chrono_literals;
using statusframes::Record;

namespace {

template <typename F>
bool waitUntil(F f, std::chrono::milliseconds limit = 20000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class Card : public CSubBoardSimulator {
  public:
    Card(uint16_t slot)
        : CSubBoardSimulator(slot, static_cast<ESubBoardID>(33), EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(33), EBoardSET_Input, 1);
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}});
    }
};

// The model's folder of the device data, as the card computes it without a device model.
TEST(BoardFileSave, OnlyAReadyCardIsWrittenAndUnderTheModelsFolder) {
    TempDeviceRoot root;
    platform::ManualClock clock;
    platform::setClock(&clock);
    CDifferenceTypeFactory::getInstance();  // built first: it writes the hardware model
    CDifferenceTypeFactory::updateConfigJson(EDeviceID_Varduna, false);
    const std::string modelDir = root.path() + "/data/local/videoProcessor/saveParam/" +
                                 CDifferenceTypeFactory::getInstance().getDeviceName();
    {
        FakeChassis chassis(modelDir);
        Card* ready = chassis.add(new Card(0x1001));
        Card* failing = chassis.add(new Card(0x1002));
        chassis.counts[0x1001] = {static_cast<ESubBoardID>(33), 70};
        chassis.counts[0x1002] = {static_cast<ESubBoardID>(33), 70};
        Record good;
        good.slot = 0x1001;
        good.major = 3;
        auto f = statusframes::frame({good});
        ready->updateAllData(f.data(), f.size());
        Record silent = good;
        silent.slot = 0x1002;
        silent.present = false;  // no version: error code 6 after the start window
        f = statusframes::frame({silent});
        failing->updateAllData(f.data(), f.size());
        ASSERT_TRUE(ready->isReady());
        ASSERT_FALSE(failing->isReady());
        ASSERT_EQ(failing->getErrorCode(), std::set<EBoardErrorCode>{EBoardErrorCode_VersionMissing});

        CSaveProcessorParamThread::setParamReadyGate([] { return true; });
        {
            CSaveProcessorParamThread thread;
            thread.startThread();
            thread.saveSubBoardParam(0x1001, 33);
            thread.saveSubBoardParam(0x1002, 33);
            // Quiet seconds pass until the batch is written.
            ASSERT_TRUE(waitUntil([&] {
                clock.advance(CSaveProcessorParamThread::kQuietPeriod);
                std::this_thread::sleep_for(5ms);
                return std::filesystem::exists(ready->getStorePath());
            }));
            std::this_thread::sleep_for(50ms);
        }
        CSaveProcessorParamThread::setParamReadyGate(nullptr);
        EXPECT_EQ(ready->getStorePath(), modelDir + "/subBoard/s4097b33param");
        EXPECT_FALSE(std::filesystem::exists(failing->getStorePath()));
    }
    platform::setClock(nullptr);
    CDifferenceTypeFactory::resetCacheForTest();
}

}  // namespace
