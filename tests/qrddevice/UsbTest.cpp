#include <gtest/gtest.h>

#include "platform/Usb.h"
#include "transport/DeviceChainIOUSB.h"
#include "transport/DeviceManager.h"
#include "transport/DeviceSetIO.h"

namespace {

// Each case plugs its own emulated devices and leaves the manager without sets.
class UsbCase : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setUsbBackend(&backend);
        CDeviceManager::getInstance()->SetDetectStrategy(DETECT_USB_ONLY);
    }
    void TearDown() override {
        CDeviceManager::getInstance()->DisconnectWithProcessors();
        CDeviceManager::getInstance()->SetDetectStrategy(DETECT_USB_THEN_NET);
        platform::setUsbBackend(nullptr);
    }
    platform::EmulatedUsbBackend backend;
};

}  // namespace

TEST(UsbPackets, FramesAreCutIntoNumberedPackets) {
    std::vector<uint8_t> frame(100);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> out;
    ASSERT_TRUE(CDeviceChainIOUSB::PackageSendData(frame.data(), 100, out));
    ASSERT_EQ(out.size(), 104u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[63], 61);
    EXPECT_EQ(out[64], 2);
    EXPECT_EQ(out[65], 2);
    EXPECT_EQ(out[66], 62);
    EXPECT_EQ(out[103], 99);
    ASSERT_TRUE(CDeviceChainIOUSB::PackageSendData(frame.data(), 62, out));
    EXPECT_EQ(out.size(), 64u);
    std::vector<uint8_t> large(usblink::kMaxFrame + 1);
    EXPECT_TRUE(CDeviceChainIOUSB::PackageSendData(large.data(), static_cast<int>(usblink::kMaxFrame), out));
    EXPECT_FALSE(CDeviceChainIOUSB::PackageSendData(large.data(), static_cast<int>(large.size()), out))
        << "beyond 255 packets the count byte cannot say it";
    EXPECT_FALSE(CDeviceChainIOUSB::PackageSendData(nullptr, 10, out));
}

// The emulated USB processor is found as a set of connection type 0 whose type comes from its answer.
TEST_F(UsbCase, EmulatedProcessorIsAUsbSet) {
    auto device = platform::plugEmulatedUsbProcessor(backend, 0x27);
    CDeviceManager* manager = CDeviceManager::getInstance();
    EXPECT_EQ(manager->DiscoveryProcessors(nullptr), 0xE0830103u)
        << "USB only: the network result stays failed";
    CDeviceSet* set = manager->GetCurDeviceSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetPrcSetCnntType(), static_cast<uint32_t>(CNNT_USB));
    EXPECT_EQ(set->GetPrcClass(), static_cast<uint32_t>(PRC_CLASS_V));
    EXPECT_EQ(set->GetPrcType(), 0x20027u);
    EXPECT_FALSE(set->GetDeviceSetIO()->GetIsEnableDataActiveUpdate(0));
    ActiveUpdateFunction none;
    EXPECT_EQ(set->GetDeviceSetIO()->EnableDataActiveUpdate(0, nullptr, 0, none, nullptr),
              setio::kNotOffered);
    // The detect went out as USB packets of a V frame.
    std::lock_guard<std::mutex> lock(backend.mutex());
    ASSERT_FALSE(device->written.empty());
    EXPECT_EQ(device->written[0][0], 3) << "a 128-byte frame is three packets";
    EXPECT_EQ(device->written[0][1], 1);
    EXPECT_EQ(device->written[0].size(), 128u + 6u);
}

TEST_F(UsbCase, NoDeviceNoSet) {
    CDeviceManager* manager = CDeviceManager::getInstance();
    EXPECT_EQ(manager->DiscoveryProcessors(nullptr), 0xE0830101u);
    EXPECT_EQ(manager->GetAllDeviceSetsInfo(nullptr, 0), 0);
}

TEST(UsbTransport, ListsBeyondTheIdTableAreRefused) {
    SCreateSetInfo info;
    CDeviceSetIOUSB io(info, nullptr);
    std::vector<uint32_t> ids(CDeviceSetIOUSB::kMaxIds + 1, 1);
    std::vector<SReturnInfo> results;
    SSendRequest request;
    request.op = 0x0050;
    EXPECT_EQ(io.SendData(ids, request, results), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(io.SendData(0, request), setio::kNoPacker) << "no link";
    EXPECT_FALSE(io.RemoveChainIO(5));
    EXPECT_TRUE(io.RemoveChainIO(0));
}

// The emulated sending card answers the S probe: an S-family USB set.
TEST_F(UsbCase, EmulatedSendingCardIsAnSFamilyUsbSet) {
    platform::plugEmulatedSendingCard(backend, 2);
    CDeviceManager* manager = CDeviceManager::getInstance();
    manager->DiscoveryProcessors(nullptr);
    CDeviceSet* set = manager->GetCurDeviceSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetPrcSetCnntType(), static_cast<uint32_t>(CNNT_USB));
    EXPECT_EQ(set->GetPrcClass(), static_cast<uint32_t>(PRC_CLASS_S));
}

// A USB set is chosen by its path (all zero on this platform) and lists it.
TEST_F(UsbCase, UsbSetIsChosenAndListedByItsPath) {
    platform::plugEmulatedUsbProcessor(backend, 0x27);
    CDeviceManager* manager = CDeviceManager::getInstance();
    manager->DiscoveryProcessors(nullptr);
    std::vector<uint8_t> path(1024, 0);
    EXPECT_EQ(manager->ChangeCurUSBDeviceSet(path.data()), 0u);
    path[0] = 1;
    EXPECT_EQ(manager->ChangeCurUSBDeviceSet(path.data()), manager::kNoSetForAddress);
    std::vector<uint8_t> paths(2 * 1024, 0xFF);
    EXPECT_EQ(manager->GetAllUSBProcessorPaths(paths.data(), 2), 1);
    EXPECT_EQ(paths[0], 0);
    EXPECT_EQ(paths[1024], 0xFF) << "only one path written";
}

// A counted card-detect answer of a V processor: its relay head, its length word and its data.
TEST_F(UsbCase, CountedCardDetectAnswerTakesItsPiece) {
    struct Case {
        const char* what;
        uint16_t lengthWord;
        uint32_t result;
        size_t bytes;
    };
    const Case cases[] = {{"whole", 10, 0, 10}, {"length word short of the piece", 9, 0xE0830036, 0}};
    for (const auto& c : cases) {
        auto device = backend.plug(0x0483, 0x4810);
        CDeviceChainIOUSB link(4, nullptr, 0);
        ASSERT_TRUE(link.IsOpen());
        std::vector<uint8_t> frame(24 + 10, 0);
        frame[0] = 0xEE;
        frame[3] = static_cast<uint8_t>(c.lengthWord >> 8);
        frame[4] = static_cast<uint8_t>(c.lengthWord);
        frame[15] = 0x11;
        frame[16] = 0x22;
        frame[17] = 0x33;
        frame[21] = 0x09;
        for (size_t i = 24; i < frame.size(); ++i) {
            frame[i] = static_cast<uint8_t>(i);
        }
        std::vector<uint8_t> read;
        for (const auto& p : platform::usbPackets(frame)) {
            read.insert(read.end(), p.begin(), p.end());
        }
        {
            std::lock_guard<std::mutex> lock(backend.mutex());
            device->answers.push_back(read);
        }
        CSendCmdReceiveData record;
        const uint8_t request[] = {0x01, 0x02};
        record.SetSendData(request, sizeof(request));
        record.SetOpType(0x807E);
        record.SetHasRetData(true);
        record.SetPrcClass(4);
        record.AddNeedFrameCountLength(1, 10);
        EXPECT_FALSE(link.WriteRead(&record)) << "the exchange is over when WriteRead returns";
        EXPECT_EQ(record.GetRetHRESULT(), c.result) << c.what;
        EXPECT_EQ(record.GetAllReceiveDataLen(), c.bytes) << c.what;
        backend.unplugAll();
    }
}
