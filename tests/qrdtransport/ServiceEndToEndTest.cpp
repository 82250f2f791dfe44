#include <gtest/gtest.h>

#include <mutex>

#include "ScriptedPeer.h"
#include "platform/ByteOrder.h"
#include "platform/CommandRunner.h"
#include "support/RunningService.h"
#include "transport/CmdAnalysisProtocolV.h"
#include "transport/DetectRecords.h"
#include "transport/DeviceChainIOTCPNew.h"

namespace {

constexpr uint8_t kVarduna = 39;
constexpr uint8_t kStartupClass = 0x80;

// Lays the device root out as the README's run command does.
void seed(TempDeviceRoot& root) {
    platform::RealCommandRunner runner;
    runner.run({"bash", servicetest::sourceDir() + "/scripts/seed-devroot.sh", root.path()});
}

}  // namespace

// The library's V link against the real device service: a verified detect exchange, and the
// start-up pushes reassembled from the upload channel.
TEST(LibraryAgainstService, DetectAnswerAndStartupPushesOverTheLinks) {
    RunningService service(seed);
    ASSERT_TRUE(service.started);
    ASSERT_TRUE(ScriptedPeer::waitFor([&] { return servicetest::tcpPortOpen(service.tcpPort); }, 60000));

    CDeviceChainIOTCPNew link(4, ScriptedPeer::address(), service.tcpPort);
    ASSERT_TRUE(link.IsOpen());
    CCmdAnalysisProtocolV packer(SCreateSetInfo{});
    const uint32_t all = 0xFFFF;

    // Pushed updates first, so the start-up is seen from its beginning.
    std::mutex mutex;
    std::vector<SVActiveUpdateData> updates;
    ActiveUpdateFunction collect = [&](unsigned int address, const SVActiveUpdateData& u) {
        EXPECT_EQ(address, 0u) << "no star-network set is current";
        std::lock_guard<std::mutex> lock(mutex);
        updates.push_back(u);
    };
    const uint8_t subscription[] = {0x05, 0x00, 0x00, 0x00, 0x03};
    CSendCmdReceiveData subscribe;
    ASSERT_EQ(packer.CommandPack(0x0082, 0, &all, 1, 0, 0, nullptr, 0, subscription, 5, &subscribe), 1);
    ASSERT_EQ(link.EnableDataActiveUpdate(subscribe, collect), 0u);
    EXPECT_EQ(subscribe.GetRetHRESULT(), 0u) << "the subscription went out whole";

    // The basic-information detect.
    SVHSDetectSenderInfo detect;
    CSendCmdReceiveData record;
    ASSERT_EQ(packer.CommandPack(0x80AB, 0, &all, 1, 0, 0, nullptr, 0, detect.bytes,
                                 SVHSDetectSenderInfo::kSize, &record),
              1);
    ASSERT_EQ(record.GetSendDataLen(), 128u);
    record.SetTimeOut(5000);
    CThreadNotifyCallback wake;
    wake.SemaphoreInit();
    link.SetNotifyCallback(&wake);
    wake.SemaphoreIncrease();
    ASSERT_TRUE(link.WriteRead(&record));
    wake.ThreadWaitNotify();
    link.CancelNotifyCallback();
    ASSERT_EQ(record.GetRetHRESULT(), 0u);
    packer.UnpackFrameHeader(&record);
    std::vector<uint8_t> block(record.GetAllReceiveDataLen());
    record.GetAllReceiveData(block.data(), static_cast<int>(block.size()));
    ASSERT_GE(block.size(), 300u);
    // Only a 0x00F1 answer loses its 8-byte header in the analysis: the data start at the block.
    EXPECT_EQ(bytes::getLE32(block.data()), 0xABABABABu);
    EXPECT_EQ(block[4], 0x60);
    EXPECT_EQ(block[16], kVarduna);

    // Start-up progress arrives as complete updates of whole class-0x80 blocks.
    ASSERT_TRUE(ScriptedPeer::waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& u : updates) {
                for (const auto& b : u.blocks) {
                    if (b.length >= 8 && b.data[4] == kStartupClass) {
                        return true;
                    }
                }
            }
            return false;
        },
        240000));
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& u : updates) {
            // An update may close with an empty batch; its blocks are whole ones.
            for (const auto& b : u.blocks) {
                ASSERT_GE(b.length, 8u);
                EXPECT_EQ(bytes::getLE32(b.data), 0xABABABABu);
                EXPECT_EQ(bytes::getLE16(b.data + 6), b.length) << "each block whole";
            }
        }
    }
    EXPECT_TRUE(link.IsOpen());
    // The service ends while both connections are still up.
    EXPECT_EQ(service.stop(), 0);
    link.DisableDataActiveUpdate();
}
