#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include <zlib.h>

#include "FakeChassis.h"
#include "core/loop/CLibevent.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/backBoard/importSerdesParams/importSerdesWorker.h"
#include "platform/CommandRunner.h"
#include "platform/emu/EmulatedBoards.h"
#include "platform/emu/EmulatedFpga.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "support/TempDeviceRoot.h"

using namespace platform::emu;

namespace {

template <typename F>
bool waitUntil(F f, std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::shared_ptr<SFrameWrapper> hostFrame(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(16, 0);
    f[0] = 0x20;
    f[1] = 0x03;
    bytes::putLE16(f.data() + 3, static_cast<uint16_t>(16 + payload.size()));
    bytes::putLE16(f.data() + 7, 0xFFFF);
    f.insert(f.end(), payload.begin(), payload.end());
    auto w = std::make_shared<SFrameWrapper>();
    w->assign(f.data(), f.size());
    w->channelType = FrameChannelType_HTA_LAN;
    return w;
}

std::vector<uint8_t> image(uint8_t blocks, uint32_t seed) {
    std::vector<uint8_t> img(SBackBoardSerdesImage::imageSize(blocks));
    std::mt19937 rng(seed);
    for (auto& b : img) {
        b = static_cast<uint8_t>(rng());
    }
    img[SBackBoardSerdesImage::kModelOffset] =
        static_cast<uint8_t>(CDifferenceTypeFactory::getNowDeviceIDByJson());
    img[SBackBoardSerdesImage::kPcbOffset] =
        static_cast<uint8_t>(CDifferenceTypeFactory::getInstance().getBackActualPCBId_int());
    img[SBackBoardSerdesImage::kBlockCntOffset] = blocks;
    bytes::putLE32(img.data() + img.size() - 4, SBackBoardSerdesImage::computeCrc(img));
    return img;
}

struct SerdesFixture : ::testing::Test {
    TempDeviceRoot root;
    std::unique_ptr<FakeChassis> chassis;
    CBackBoardSimulator* back = nullptr;

    void SetUp() override {
        CDifferenceTypeFactory::getInstance();  // built first: it writes the hardware model
        CDifferenceTypeFactory::updateConfigJson(EDeviceID_Varduna, false);
        chassis = std::make_unique<FakeChassis>(root.path() + "/store");
        back = chassis->add(dynamic_cast<CBackBoardSimulator*>(CSubBoardFactory::createSubBoardObj(
            EDeviceID_Varduna, ::kBackBoardSlot, ESubBoardID_BackBoard, EBoardSET_None, 1, nullptr)));
        ASSERT_NE(back, nullptr);
        EmulatedBoards::instance().clearFlash();
        EmulatedFpga::instance().clearRecords();
        // Frames to the FPGA go over the emulated raw link.
        CSingleton<CLibevent>::getInstance().setChannelWriter(
            FrameChannelType_ATF_LAN, [](const auto& frame) {
                EmulatedFpga::instance().rawSend(frame->data.get(), frame->bufferSize);
            });
        CFpgaToArmFrame9e::clearPending();
    }
    void TearDown() override {
        CSingleton<CLibevent>::getInstance().setChannelWriter(FrameChannelType_ATF_LAN, nullptr);
        chassis.reset();
        CDifferenceTypeFactory::resetCacheForTest();
    }
    std::vector<std::vector<uint8_t>> flashToFpga() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : EmulatedFpga::instance().records()) {
            if (r.direction == FrameDirection::ToFpga && r.bytes.size() > 48 && r.bytes[48] == 0x9E) {
                out.emplace_back(r.bytes.begin() + 32, r.bytes.end());
            }
        }
        return out;
    }
    // Hands the FPGA's 9e answers to the frame handler as the parser would.
    void deliverAnswers(CFpgaToArmFrame9e& handler) {
        for (const auto& r : EmulatedFpga::instance().records()) {
            if (r.direction == FrameDirection::FromFpga && r.bytes.size() > 48 && r.bytes[48] == 0x9E) {
                auto w = std::make_shared<SFrameWrapper>();
                w->assign(r.bytes.data() + 32, r.bytes.size() - 32);
                handler.setFrameWrapper(w);
                if (handler.isComplete()) {
                    handler.process();
                }
            }
        }
    }
};

TEST_F(SerdesFixture, WrittenImageReadBackEndsWithTheCrcOfTheRest) {
    const auto img = image(4, 7);
    CHostToArmFrame200300 write("CHostToArmFrame200300");
    write.setFrameWrapper(hostFrame(img));
    EXPECT_TRUE(write.localProcess().empty());
    // Prepare, ten pieces of 256 bytes, close.
    ASSERT_TRUE(waitUntil([&] { return flashToFpga().size() == 12; }));
    auto frames = flashToFpga();
    EXPECT_EQ(frames[0][17], 17);
    EXPECT_EQ(frames[1][17], 6);
    EXPECT_EQ(frames[1].size(), 60u + 256u);
    EXPECT_EQ(frames[11][17], 9);
    EXPECT_EQ(bytes::getLE32(frames[11].data() + 60), SBackBoardSerdesImage::computeCrc(img));
    auto flash = EmulatedBoards::instance().flash(::kBackBoardSlot, 2);
    EXPECT_TRUE(std::equal(img.begin(), img.end(), flash.begin()));

    CHostToArmFrame200301 read("CHostToArmFrame200301");
    read.setFrameWrapper(hostFrame({}));
    read.localProcess();
    ASSERT_TRUE(waitUntil([&] { return flashToFpga().size() == 15; }));
    CFpgaToArmFrame9e handler("CFpgaToArmFrame9e");
    ASSERT_TRUE(waitUntil([&] {
        size_t n = 0;
        for (const auto& r : EmulatedFpga::instance().records()) {
            n += r.direction == FrameDirection::FromFpga && r.bytes.size() > 48 && r.bytes[48] == 0x9E;
        }
        return n == 3;
    }));
    deliverAnswers(handler);
    const auto stored = back->getSerdesParams();
    ASSERT_EQ(stored.size(), 2560u);
    EXPECT_EQ(stored[16], 4);
    EXPECT_EQ(bytes::getLE16(stored.data() + 17), 512);
    // The last four bytes are the CRC-32 of the rest, as zlib (and python3's zlib) computes it.
    const std::string path = root.path() + "/serdes.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stored.data()), stored.size() - 4);
    platform::RealCommandRunner python;
    auto result = python.run(
        {"python3", "-c", "import sys,zlib;print(zlib.crc32(open(sys.argv[1],'rb').read()))", path});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(std::stoul(result.output), bytes::getLE32(stored.data() + stored.size() - 4));
}

TEST_F(SerdesFixture, ImagesForAnotherModelOrHardwareOrWithABadCrcAreRefused) {
    auto img = image(0, 3);
    img[SBackBoardSerdesImage::kModelOffset] = 38;
    CHostToArmFrame200300 write("CHostToArmFrame200300");
    write.setFrameWrapper(hostFrame(img));
    write.localProcess();
    img = image(0, 3);
    img[100] ^= 1;
    write.setFrameWrapper(hostFrame(img));
    write.localProcess();
    // More blocks than the flash area holds.
    img = image(5, 3);
    write.setFrameWrapper(hostFrame(img));
    write.localProcess();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(flashToFpga().empty());
}

TEST_F(SerdesFixture, ReadBackOfCorruptedFlashIsReportedNotSealed) {
    auto img = image(0, 9);
    img[200] ^= 0xFF;  // damaged after it was written
    EmulatedBoards::instance().setFlash(::kBackBoardSlot, 2, img);
    back->readSerdesParamsFormFlash();
    ASSERT_TRUE(waitUntil([&] {
        size_t n = 0;
        for (const auto& r : EmulatedFpga::instance().records()) {
            n += r.direction == FrameDirection::FromFpga && r.bytes.size() > 48 && r.bytes[48] == 0x9E;
        }
        return n == 3;
    }));
    CFpgaToArmFrame9e handler("CFpgaToArmFrame9e");
    deliverAnswers(handler);
    EXPECT_TRUE(back->getSerdesParams().empty());
    EXPECT_EQ(CFpgaToArmFrame9e::pendingCount(), 0u);
}

TEST(Serdes9e, ShortFramesAreDroppedAndTheListIsCapped) {
    CFpgaToArmFrame9e::clearPending();
    CFpgaToArmFrame9e handler("CFpgaToArmFrame9e");
    auto frame = [](size_t size, uint16_t l) {
        auto w = std::make_shared<SFrameWrapper>();
        std::vector<uint8_t> b(size, 0);
        b[16] = 0x9E;
        bytes::putLE16(b.data() + 58, l);
        w->assign(b.data(), b.size());
        return w;
    };
    handler.setFrameWrapper(frame(315, 200));
    EXPECT_EQ(CFpgaToArmFrame9e::pendingCount(), 0u);
    handler.setFrameWrapper(frame(316, 200));
    EXPECT_EQ(CFpgaToArmFrame9e::pendingCount(), 1u);
    for (int i = 0; i < 20; ++i) {
        handler.setFrameWrapper(frame(316, 8));
    }
    EXPECT_EQ(CFpgaToArmFrame9e::pendingCount(), CFpgaToArmFrame9e::kMaxPendingFrames);
    CFpgaToArmFrame9e::clearPending();
}

}  // namespace
