#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <thread>

#include "StatusFrames.h"
#include "core/factory/CObjectFactory.h"
#include "module/base/upgrade/CFwUpgradeBase.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/subBoard/detectAnswer/CDetectSubBoard.h"
#include "support/TempDeviceRoot.h"

using statusframes::Record;

namespace {

// A slot card whose slot is counted by the test instead of the device model.
class TestCard : public CSubBoardSimulator {
  public:
    TestCard(uint16_t slot = 0x1000, ESubBoardID type = static_cast<ESubBoardID>(33))
        : CSubBoardSimulator(slot, type, EBoardSET_Input, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Input, 1);
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA}, {SAllChipIdx(1), EBoardChipType_ARM}});
    }
    // Feeds one frame as the device model does: it counts the slot first.
    SubBoardChangeFlags feed(const std::vector<uint8_t>& f) {
        ++counted;
        return updateAllData(f.data(), f.size());
    }
    uint32_t counted = 0;
    bool linkDown = false;

  protected:
    std::optional<std::pair<ESubBoardID, uint32_t>> slotFrameCount() const override {
        return std::make_pair(GetBoardType(), counted);
    }
    bool checkFpgaPhyLink(const F2A::tagSBoardInfo&) override { return linkDown; }
};

Record chip(uint8_t idx, bool reportsVersion) {
    Record r;
    r.chipIdx = idx;
    r.present = reportsVersion;
    r.major = reportsVersion ? 2 : 0;
    r.minor = reportsVersion ? 1 : 0;
    return r;
}

TEST(SlotCardStatus, MissingVersionsGiveCode8ThenCode6FromThe60thCountedFrame) {
    TempDeviceRoot root;
    TestCard card;
    for (uint32_t n = 1; n <= 65; ++n) {
        card.feed(statusframes::frame({chip(0, false), chip(1, false)}));
        const auto codes = card.getErrorCode();
        if (n < 60) {
            EXPECT_EQ(codes, std::set<EBoardErrorCode>{EBoardErrorCode_Starting}) << n;
        } else {
            EXPECT_EQ(codes, std::set<EBoardErrorCode>{EBoardErrorCode_VersionMissing}) << n;
        }
        EXPECT_FALSE(card.isReady());
    }
}

TEST(SlotCardStatus, LinkFaultAfterTheWindowIsCode7AndClearsOnTheNextGoodFrame) {
    TempDeviceRoot root;
    TestCard card;
    card.counted = 70;
    card.linkDown = true;
    card.feed(statusframes::frame({chip(0, true), chip(1, true)}));
    EXPECT_EQ(card.getErrorCode(), std::set<EBoardErrorCode>{EBoardErrorCode_LinkDown});
    card.linkDown = false;
    card.feed(statusframes::frame({chip(0, true), chip(1, true)}));
    EXPECT_TRUE(card.getErrorCode().empty());
    EXPECT_TRUE(card.isReady());
}

TEST(SlotCardStatus, OtherTypeCountedInTheSlotKeepsCodesAndTheBackBoardNeverGetsThem) {
    TempDeviceRoot root;
    class OtherCount : public TestCard {
      protected:
        std::optional<std::pair<ESubBoardID, uint32_t>> slotFrameCount() const override {
            return std::make_pair(static_cast<ESubBoardID>(99), 100u);
        }
    } card;
    card.feed(statusframes::frame({chip(0, false)}));
    EXPECT_TRUE(card.getErrorCode().empty());

    TestCard back(241, ESubBoardID_BackBoard);
    Record r = chip(0, false);
    r.boardType = 241;
    for (int i = 0; i < 70; ++i) {
        back.feed(statusframes::frame({r}));
    }
    EXPECT_TRUE(back.getErrorCode().empty());
}

TEST(SlotCardStatus, MalformedFramesAndRecordsChangeNothing) {
    TempDeviceRoot root;
    TestCard card;
    std::vector<uint8_t> shortFrame(23, 0);
    EXPECT_TRUE(card.feed(shortFrame).empty());
    auto f = statusframes::frame({chip(0, true)});
    bytes::putLE16(f.data() + 22, static_cast<uint16_t>(f.size()));  // promises more than it holds
    card.feed(f);
    EXPECT_TRUE(card.getErrorCode().empty());
    EXPECT_FALSE(card.GetChipVersionInfo(SAllChipIdx(0), true).has_value());

    // len 40 with 16 bytes of video information is not well formed: skipped.
    Record bad = chip(0, true);
    bad.lenOverride = 40;
    bad.videoLenOverride = 16;
    card.feed(statusframes::frame({bad}));
    EXPECT_FALSE(card.GetChipVersionInfo(SAllChipIdx(0), true).has_value());
    // A zero length ends the walk instead of looping.
    Record zero = chip(0, true);
    zero.lenOverride = 0;
    card.feed(statusframes::frame({zero}));
    EXPECT_FALSE(card.GetChipVersionInfo(SAllChipIdx(0), true).has_value());
    // A bare 32-byte record is taken.
    card.feed(statusframes::frame({chip(0, true)}));
    EXPECT_TRUE(card.GetChipVersionInfo(SAllChipIdx(0), true).has_value());
}

TEST(SlotCardStatus, BoardBecomesReadyOnceAndPublishesStarted) {
    TempDeviceRoot root;
    std::mutex m;
    std::condition_variable cv;
    std::vector<Message::tagSBoardHotPlug> seen;
    int owner = 0;
    SMsgObj<Message::tagSBoardHotPlug> sub(SMsgObjPriority(1, 1), &owner,
                                           [&](Message::tagSBoardHotPlug& msg) {
                                               std::lock_guard<std::mutex> lock(m);
                                               seen.push_back(msg);
                                               cv.notify_all();
                                           });
    SelfMessager::subcribeObj<Message::tagSBoardHotPlug>(Message::BOARD_HOT_PLUG_MSG, sub);
    {
        TestCard card(0x1003);
        card.feed(statusframes::frame({chip(0, false), chip(1, false)}));
        EXPECT_FALSE(card.isReady());
        card.feed(statusframes::frame({chip(0, true), chip(1, true)}));
        EXPECT_TRUE(card.isReady());
        card.feed(statusframes::frame({chip(0, true), chip(1, true)}));
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !seen.empty(); }));
        const auto& entry = seen.front().boards.begin();
        EXPECT_EQ(entry->first, SBoard(0x1003, static_cast<ESubBoardID>(33)));
        EXPECT_EQ(entry->second.flags.count(ESubBoardChangeFlag_Started), 1u);
    }
    SelfMessager::unSubscribe<Message::tagSBoardHotPlug>(Message::BOARD_HOT_PLUG_MSG, sub);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(m);
    size_t started = 0;
    for (const auto& msg : seen) {
        started += msg.boards.begin()->second.flags.count(ESubBoardChangeFlag_Started);
    }
    EXPECT_EQ(started, 1u);
}

TEST(SlotCardStatus, TemperatureWords) {
    TempDeviceRoot root;
    struct Case {
        uint16_t word;
        uint8_t flags;
        uint16_t magnitude;
    };
    for (Case c :
         {Case{0x8000, 3, 26499}, Case{0xA9C4, 1, 3445}, Case{0xD190, 3, 2499}, Case{0xC190, 1, 2500}}) {
        TestCard card;
        Record r = chip(0, true);
        r.temperature = c.word;
        card.feed(statusframes::frame({r, chip(1, true)}));
        card.feed(statusframes::frame({r, chip(1, true)}));
        const tagSBoardTempChipInfo* t = card.GetChipSimluator(SAllChipIdx(0))->GetChipTempInfo();
        EXPECT_EQ(t->flags, c.flags) << std::hex << c.word;
        EXPECT_EQ(t->temperature, c.magnitude) << std::hex << c.word;
    }
}

TEST(SlotCardStatus, PcbVersionWrapsInTheByteButNotTheWord) {
    TempDeviceRoot root;
    TestCard card;
    Record r = chip(0, true);
    r.pcbMinusOne = 255;
    card.feed(statusframes::frame({r, chip(1, true)}));
    auto v = card.GetChipVersionInfo(SAllChipIdx(0), false);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->version16, 256);
    EXPECT_EQ(v->pcbVersion, 0);
}

size_t countClass(const CSubBoardSimulator::PushList& list, const std::string& name) {
    size_t n = 0;
    for (const auto& p : list) {
        n += p->getClassName() == name ? 1 : 0;
    }
    return n;
}

TEST(SlotCardPushes, PendingPushesAreOrderedAndNotDoubled) {
    TempDeviceRoot root;
    TestCard card;
    auto make = [&](const char* name, SBoard board) {
        auto p = CObjectFactory::createSharedPtrObject<IDataToHost>(name);
        if (auto* b = dynamic_cast<CDetectSubBoard*>(p.get())) {
            b->setSubBoards({board});
        }
        return p;
    };
    const SBoard self = card.getBoardKey();
    EXPECT_TRUE(card.addPushObjs(make("CUpload00f0", self)));
    EXPECT_TRUE(card.addPushObjs(make("CUpload0062", self)));
    EXPECT_TRUE(card.addPushObjs(make("CUpload00f1", self)));
    EXPECT_FALSE(card.addPushObjs(make("CUpload00f0", self)));
    EXPECT_TRUE(card.addPushObjs(make("CUpload00f0", SBoard(0x1009, self.boardType))));
    EXPECT_FALSE(card.addPushObjs(nullptr));
    auto list = card.getPushObjs();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->getClassName(), "CUpload0062");
    EXPECT_EQ(list[1]->getClassName(), "CUpload00f1");
    EXPECT_EQ(list[2]->getClassName(), "CUpload00f0");
}

TEST(SlotCardPushes, ErrorCodeChangesQueuePushesOnce) {
    TempDeviceRoot root;
    TestCard card;
    EXPECT_FALSE(card.addErrorCode(EBoardErrorCode_None));
    EXPECT_TRUE(card.addErrorCode(EBoardErrorCode_SlotLimited));
    EXPECT_FALSE(card.addErrorCode(EBoardErrorCode_SlotLimited));
    EXPECT_EQ(countClass(card.getPushObjs(), "CUpload0062"), 1u);
    card.clearPushObjs();
    EXPECT_TRUE(card.removeErrorCode(EBoardErrorCode_SlotLimited));
    EXPECT_FALSE(card.removeErrorCode(EBoardErrorCode_SlotLimited));
    EXPECT_EQ(countClass(card.getPushObjs(), "CUpload0062"), 1u);
    EXPECT_EQ(countClass(card.getPushObjs(), "CUpload00f0"), 1u);
}

TEST(SlotCardFile, StoreFileIsNamedAfterSlotAndTypeAndForeignFilesAreRefused) {
    TempDeviceRoot root;
    TestCard card(3, static_cast<ESubBoardID>(33));
    const std::string path = card.getStorePath();
    EXPECT_EQ(path.substr(path.size() - std::string("/subBoard/s3b33param").size()), "/subBoard/s3b33param");
    EXPECT_NE(path.find(root.path()), std::string::npos);
    nlohmann::json j;
    j["subBoardInfo"]["boardHeader"] = {{"boardSlot", 4}, {"boardType", 33}};
    EXPECT_FALSE(card.loadParamFromJson(j));
    j["subBoardInfo"]["boardHeader"]["boardSlot"] = 3;
    EXPECT_TRUE(card.loadParamFromJson(j));
    EXPECT_FALSE(card.loadParamFromJson(nlohmann::json::object()));
    nlohmann::json out;
    ASSERT_TRUE(card.paramToJson(out));
    EXPECT_EQ(out["subBoardInfo"]["boardHeader"]["boardSlot"], 3);
}

TEST(SlotCardLife, PullOutKeepsOnlyTheChipKeysAndUpgradeCheckKeepsTheBoardValid) {
    TempDeviceRoot root;
    TestCard card;
    card.feed(statusframes::frame({chip(0, true), chip(1, true)}));
    ASSERT_TRUE(card.GetChipVersionInfo(SAllChipIdx(0), true));
    card.pullOut();
    auto v = card.GetChipVersionInfo(SAllChipIdx(1), false);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->hasContent());
    EXPECT_EQ(v->allChipIdx, 1);
    EXPECT_EQ(v->chipType, EBoardChipType_ARM);
    EXPECT_FALSE(card.isBoardValid());
    card.GetChipSimluator(SAllChipIdx(0))->setUpgradeCheckCrcIng(true);
    EXPECT_TRUE(card.isBoardValid());
    // The next report counts as the chip's first version again.
    card.GetChipSimluator(SAllChipIdx(0))->setUpgradeCheckCrcIng(false);
    card.boardInfoChangeFlag.clear();
    card.feed(statusframes::frame({chip(0, true), chip(1, true)}));
    EXPECT_TRUE(card.isReady());
}

TEST(SlotCardPredicates, Translations) {
    EXPECT_EQ(CSubBoardSimulator::getVideoEdidType(static_cast<EVideoPortType>(178), 0), 2);
    EXPECT_EQ(CSubBoardSimulator::getVideoEdidType(static_cast<EVideoPortType>(178), 1), 3);
    EXPECT_EQ(CSubBoardSimulator::getVideoEdidType(static_cast<EVideoPortType>(33), 0), 6);
    EXPECT_EQ(CSubBoardSimulator::TransFpgaPortSpeedToSoftwareNeed(static_cast<ESubBoardID>(143),
                                                                   static_cast<EVideoPortType>(130), 0),
              3);
    EXPECT_EQ(CSubBoardSimulator::TransFpgaPortSpeedToSoftwareNeed(static_cast<ESubBoardID>(1),
                                                                   static_cast<EVideoPortType>(129), 0),
              255);
    EXPECT_TRUE(CSubBoardSimulator::isVideoOutputBoard(static_cast<ESubBoardID>(178)));
    EXPECT_FALSE(CSubBoardSimulator::isVideoOutputBoard(static_cast<ESubBoardID>(162)));
}

// Firmware packs.
class PackCard : public TestCard {
  public:
    PackCard() {
        InitChipSimulators({{SAllChipIdx(0), EBoardChipType_FPGA},
                            {SAllChipIdx(1), EBoardChipType_FPGA},
                            {SAllChipIdx(2), EBoardChipType_ARM}});
        for (uint8_t i = 0; i < 3; ++i) {
            auto key = getSameTypeChipIdx(SAllChipIdx(i));
            tagSEachFpgaVersion v = tagSEachFpgaVersion::empty();
            v.chipType = key.first;
            v.allChipIdx = i;
            v.sameTypeChipIdx = key.second.getValue();
            v.pcbVersion = 2;
            v.length = 0x20000;
            v.lengthRemainder = 5;
            v.majorVersion = 1;
            UpdateChipVersionInfo(v);
        }
    }
};

tagSFirmwarePack pack(uint8_t board, EFirmwareBlockChipType type, uint8_t idx, uint8_t pcb, uint32_t len) {
    tagSFirmwarePack p;
    p.boardType = static_cast<ESubBoardID>(board);
    p.chipType = type;
    p.chipIdx = idx;
    p.header.PCBHVersion = pcb;
    p.header.dataLen = len;
    return p;
}

TEST(SlotCardFirmware, MatchingPacks) {
    TempDeviceRoot root;
    PackCard card;
    auto other = pack(40, EFirmwareBlockChipType_Fpga, 0, 2, 0x20005);
    EXPECT_EQ(card.matchFirmwarePack(&other), E_ProgramTypeMisMatch);
    for (auto& kv : card.getChipSimluators()) {
        EXPECT_TRUE(kv.second->GetFirmwareStatus().empty());
    }
    auto pcb = pack(33, EFirmwareBlockChipType_Fpga, 1, 3, 0x20005);
    EXPECT_EQ(card.matchFirmwarePack(&pcb), E_PCBVersionError);
    auto exact = pack(33, EFirmwareBlockChipType_Fpga, 0, 2, 0x20005);
    EXPECT_EQ(card.matchFirmwarePack(&exact), E_UnpackSuccess);
    // Chip 0 already matched: a later failure is recorded nowhere.
    auto longer = pack(33, EFirmwareBlockChipType_Fpga, 0, 2, 0x20006);
    EXPECT_EQ(card.matchFirmwarePack(&longer), E_ProgramTypeMisMatch);
    auto arm = pack(33, EFirmwareBlockChipType_Arm, 0, 2, 1);
    EXPECT_EQ(card.matchFirmwarePack(&arm), E_UnpackSuccess);  // never compared by length
    PackCard fresh;
    auto len = pack(33, EFirmwareBlockChipType_Fpga, 1, 2, 0x20006);
    EXPECT_EQ(fresh.matchFirmwarePack(&len), E_DataLengthMisMatch);
}

TEST(SlotCardFirmware, ReuseAndUpgradeEvents) {
    TempDeviceRoot root;
    PackCard card;
    auto p = pack(33, EFirmwareBlockChipType_Fpga, 1, 2, 0x20005);
    card.matchFirmwarePack(&p);
    card.firmwarePackReuse({SAllChipIdx(0), SAllChipIdx(1)});
    EXPECT_EQ(card.GetChipSimluator(SAllChipIdx(0))->GetFirmwareStatus(),
              card.GetChipSimluator(SAllChipIdx(1))->GetFirmwareStatus());

    auto target = [&](uint8_t type, uint8_t idx) {
        SRkUpgradeProcessor t;
        t.slot = card.GetSlot();
        t.boardType = 33;
        t.programType = type;
        t.programIdx = SSameTypeChipIdx(idx);
        return t;
    };
    tagSInterface iface{};
    // The ARM chip has no fitting pack: no event for it.
    auto items = card.creatChipUpgradeEvent({target(1, 0), target(1, 1), target(2, 0)}, 0, iface, &card);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].target.allChipIdx.getValue(), 1);
    std::vector<SRkUpgradeProcessor> done;
    EXPECT_FALSE(card.allChipUpgradeEventDone(items[0].event, done));
    EXPECT_TRUE(card.allChipUpgradeEventDone(items[1].event, done));
    EXPECT_EQ(done.size(), 2u);
    EXPECT_FALSE(card.allChipUpgradeEventDone(std::make_shared<CBaseEvent>(APP_EVENT_IMAGE, nullptr), done));
}

}  // namespace
