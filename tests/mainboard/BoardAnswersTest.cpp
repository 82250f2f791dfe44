#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boards/ChassisFixture.h"
#include "core/factory/CObjectFactory.h"
#include "hostlink/HostFrameBuilder.h"
#include "hostlink/QueryAnswer.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/detectAnswer/CUploadSubBoardManager.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "platform/ByteOrder.h"
#include "platform/Gpio.h"

namespace {

class Card : public CSubBoardSimulator {
  public:
    Card(uint16_t slot, ESubBoardID type, EBoardSET family = EBoardSET_Input)
        : CSubBoardSimulator(slot, type, family, 1, nullptr) {
        SetBoardKey(slot, type, family, 1);
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}, {SAllChipIdx(1), EBoardChipType_ARM}});
    }
};

class VideoCard : public CInputBoardSimulator {
  public:
    VideoCard(uint16_t slot, ESubBoardID type)
        : CInputBoardSimulator(slot, type, EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Input, 1);
    }
    bool getSupportSelectVideo() const override { return true; }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}
};

// The board list of a detect request: count, spare bytes, then (slot, type, spare) entries.
std::vector<uint8_t> boards(const std::vector<SBoard>& list) {
    std::vector<uint8_t> p(4, 0);
    p[0] = static_cast<uint8_t>(list.size());
    for (const auto& b : list) {
        p.push_back(static_cast<uint8_t>(b.slot & 0xFF));
        p.push_back(static_cast<uint8_t>(b.slot >> 8));
        p.push_back(b.boardType);
        p.push_back(0);
    }
    return p;
}

struct BoardAnswers : ChassisFixture {
    void SetUp() override {
        ChassisFixture::SetUp();
        chassis->setSlotConfig(
            CDifferenceTypeFactory::createDifferenceTypeObj<CDeviceSlotConfig*>("CDeviceSlotConfig"));
        ASSERT_NE(chassis->slotConfig(), nullptr);
    }
    void TearDown() override {
        CMainBoardSimulator::resetGPIOForTest();
        ChassisFixture::TearDown();
    }
};

}  // namespace

// Every slot of the slot table is listed; a board with error codes {1, 4} shows the slot-mismatch
// bit and its smallest code; slots without a model keep zeros.
TEST_F(BoardAnswers, SubBoardListCoversEverySlotWithTheBoardsErrorsAndFeatures) {
    auto* back = chassis->add(new Card(kBackBoardSlot, ESubBoardID_BackBoard, EBoardSET_BackBoard));
    back->addErrorCode(EBoardErrorCode_SlotMismatch);
    back->addErrorCode(static_cast<EBoardErrorCode>(4));
    const auto entries = chassis->slotConfig()->GetBoardsIncludeInValid();

    const auto a = queryBlock(0x0062);
    ASSERT_EQ(a.size(), 32 + 12 * entries.size());
    EXPECT_EQ(bytes::getLE32(a.data()), 0xABABABABu);
    EXPECT_EQ(bytes::getLE16(a.data() + 4), 0x0062);
    EXPECT_EQ(bytes::getLE16(a.data() + 6), a.size());
    EXPECT_EQ(bytes::getLE32(a.data() + 8), 12u);
    EXPECT_EQ(a[12], entries.size());
    EXPECT_EQ(a[16], 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint8_t* s = a.data() + 32 + 12 * i;
        EXPECT_EQ(s[0], entries[i].boardSet);
        EXPECT_EQ(bytes::getLE16(s + 2), entries[i].slot);
        EXPECT_EQ(s[4], entries[i].boardType);
        EXPECT_EQ(s[8], entries[i].slotBoardSet);
        if (entries[i].slot == kBackBoardSlot) {
            EXPECT_EQ(s[1], entries[i].status | 0x20);
            EXPECT_EQ(s[9], 1);
        } else {
            EXPECT_EQ(s[1], entries[i].status) << entries[i].slot;
            EXPECT_EQ(s[9], 0);
            EXPECT_EQ(s[10], 0);
        }
    }
}

// Chip versions: boards in the device's order and only those asked for and present; the main
// board shows the revision of its identification lines; git texts are cut to 8 characters.
TEST_F(BoardAnswers, ChipVersionsOfTheAskedBoards) {
    platform::gpio().setLevel(155, 0);
    platform::gpio().setLevel(153, 0);
    platform::gpio().setLevel(151, 1);
    CMainBoardSimulator::resetGPIOForTest();
    auto* card = chassis->add(new Card(0x1002, static_cast<ESubBoardID>(33)));
    auto* main = chassis->add(
        new CMainBoardSimulator(kMainBoardSlot, ESubBoardID_MainBoard, EBoardSET_MainBoard, 1, nullptr));
    tagSEachFpgaVersion v;
    v.chipType = EBoardChipType_ARM;
    v.allChipIdx = 1;
    v.majorVersion = 7;
    v.minorVersion = 9;
    v.reserved[0] = 0x03;
    v.text = "0123456789";
    ASSERT_TRUE(card->UpdateChipVersionInfo(v));

    // Asked in the reverse order, with a board that is not there.
    const auto a = queryBlock(0x00F0, boards({SBoard(kMainBoardSlot, ESubBoardID_MainBoard),
                                              SBoard(0x1005, static_cast<ESubBoardID>(33)),
                                              SBoard(0x1002, static_cast<ESubBoardID>(33))}));
    ASSERT_GE(a.size(), 32u);
    EXPECT_EQ(bytes::getLE16(a.data() + 4), 0x00F0);
    EXPECT_EQ(bytes::getLE32(a.data() + 8), 48u);
    ASSERT_EQ(a[12], 2);
    // Card first (the device's order): two chips.
    const uint8_t* h = a.data() + 32;
    EXPECT_EQ(bytes::getLE16(h), 32);
    EXPECT_EQ(bytes::getLE16(h + 2), 0x1002);
    EXPECT_EQ(h[4], 33);
    ASSERT_EQ(h[6], 2);
    const uint8_t* arm = h + 32 + 48;
    EXPECT_EQ(arm[0], EBoardChipType_ARM);
    EXPECT_EQ(arm[7], 7);
    EXPECT_EQ(arm[8], 9);
    EXPECT_EQ(arm[22], 1);
    EXPECT_EQ(arm[27], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(arm + 40), 8), "01234567");
    // Then the main board: four chips on revision 4, each with PCB version 4 in bytes 4 and 6.
    const uint8_t* m = h + 32 + 2 * 48;
    EXPECT_EQ(bytes::getLE16(m + 2), kMainBoardSlot);
    ASSERT_EQ(m[6], 4);
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = m + 32 + 48 * i;
        EXPECT_EQ(bytes::getLE16(e + 4), 4) << i;
        EXPECT_EQ(e[6], 4) << i;
    }
    EXPECT_EQ(a.size(), 32u + (32 + 2 * 48) + (32 + 4 * 48));
    EXPECT_EQ(bytes::getLE16(a.data() + 6), a.size());
    (void)main;
}

// Chip temperatures: an absent board gives an empty answer; a present one its chips.
TEST_F(BoardAnswers, ChipTemperaturesOfTheAskedBoards) {
    auto* card = chassis->add(new Card(0x1005, static_cast<ESubBoardID>(33)));
    const auto none = queryBlock(0x00F1, boards({SBoard(0x1005, static_cast<ESubBoardID>(34))}));
    ASSERT_EQ(none.size(), 32u);
    EXPECT_EQ(bytes::getLE16(none.data() + 6), 32);
    EXPECT_EQ(none[12], 0);
    EXPECT_EQ(bytes::getLE32(none.data() + 8), 16u);

    tagSBoardTempChipInfo t;
    t.chipType = EBoardChipType_ARM;
    t.allChipIdx = 1;
    t.flags = tagSBoardTempChipInfo::kFlagValid;
    t.temperature = 4512;
    card->UpdateChipTempInfo(t);
    const auto a = queryBlock(0x00F1, boards({SBoard(0x1005, static_cast<ESubBoardID>(33))}));
    ASSERT_EQ(a.size(), 32u + 32 + 2 * 16);
    EXPECT_EQ(a[12], 1);
    EXPECT_EQ(a[32 + 6], 2);
    const uint8_t* arm = a.data() + 64 + 16;
    EXPECT_EQ(arm[0], EBoardChipType_ARM);
    EXPECT_EQ(arm[1], 0);
    EXPECT_EQ(bytes::getLE16(arm + 2), 1);
    EXPECT_EQ(bytes::getLE16(arm + 4), 4512);
}

// The stored board list is sorted and without repeats.
TEST(SubBoardList, SortedWithoutRepeats) {
    CDetectSubBoard list("CDetectSubBoard");
    const auto t = [](int v) { return static_cast<ESubBoardID>(v); };
    list.setSubBoards({SBoard(3, t(16)), SBoard(1, t(9)), SBoard(3, t(16)), SBoard(1, t(7))});
    EXPECT_EQ(list._getSubBoards(),
              (std::vector<SBoard>{SBoard(1, t(7)), SBoard(1, t(9)), SBoard(3, t(16))}));
}

// The composite push sends the list, then the temperatures, then the input-board push only when
// the list names an input board; every name it is built from resolves.
TEST_F(BoardAnswers, CompositePushGroupsListTemperaturesAndBoardPushes) {
    for (const char* name :
         {"CDetect0062", "CUpload0062", "CDetect00f0", "CUpload00f0", "CDetect00f1", "CUpload00f1",
          "CUploadSubBoardManager", "CUploadInputBoardManager", "CUploadOutBoardManager"}) {
        EXPECT_NE(CObjectFactory::createSharedPtrObject<IDataToHost>(name), nullptr) << name;
    }
    chassis->add(new VideoCard(0x1001, static_cast<ESubBoardID>(33)));
    CUploadSubBoardManager push;
    push.setSubBoards({SBoard(0x1001, static_cast<ESubBoardID>(33))});
    auto frames = push.fillFrame(true);
    std::vector<uint16_t> codes;
    for (const auto& f : frames) {
        ASSERT_GE(f->bufferSize, 32u);
        codes.push_back(f->bufferSize >= 32 + 8 ? bytes::getLE16(f->data.get() + 32 + 4) : 0);
    }
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 0x0062);
    EXPECT_EQ(codes[1], 0x00F1);
    EXPECT_EQ(frames.back()->data[12], 1) << "the last frame ends the push";

    // No input or output board in the list: only the list and the temperatures.
    CUploadSubBoardManager none;
    none.setSubBoards({SBoard(0x1009, static_cast<ESubBoardID>(40))});
    EXPECT_EQ(none.fillFrame(true).size(), 2u);
}
