#include <gtest/gtest.h>

#include "boards/ChassisFixture.h"
#include "support/CapturedLog.h"

#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/startup/CDeviceStartup.h"
#include "module/og/presetScenes/CUploadPresetScene.h"
#include "module/subBoard/IpBoard/ipcDetectAnswer.h"
#include "module/subBoard/detectAnswer/CUploadSubBoardManager.h"
#include "module/subBoard/frontLight/CFrontLightSimulator.h"

namespace {

class Card : public CSubBoardSimulator {
  public:
    Card(uint16_t slot, uint8_t valid)
        : CSubBoardSimulator(slot, static_cast<ESubBoardID>(33), EBoardSET_Input, valid, nullptr) {
        SetBoardKey(slot, static_cast<ESubBoardID>(33), EBoardSET_Input, valid);
    }
};

struct StartedPushes : ChassisFixture {
    std::unique_ptr<CActiveUploadDataThread> host;

    void SetUp() override {
        ChassisFixture::SetUp();
        host = std::make_unique<CActiveUploadDataThread>();
    }
    void TearDown() override {
        host.reset();
        ChassisFixture::TearDown();
    }
    CFrontLightSimulator* addFrontLight(uint8_t valid) {
        auto* light = chassis->add(new CFrontLightSimulator(kFrontLightSlot, ESubBoardID_FrontLight,
                                                            EBoardSET_FrontLight, valid, nullptr));
        light->SetBoardKey(kFrontLightSlot, ESubBoardID_FrontLight, EBoardSET_FrontLight, valid);
        return light;
    }
};

}  // namespace

TEST_F(StartedPushes, CamerasThenSlotCardsAndScenesOfTheAvailableBoards) {
    ASSERT_TRUE(helper->getBasicData()->loadParamFromJson(
        {{"IpcInfoVector",
          {{{"IpcInfoID", 3},
            {"IpcInfoName", "gate"},
            {"IpcInfoType", 1},
            {"IpcInfoUrl", "rtsp://10.0.0.3/s"}},
           "not a camera",
           {{"IpcInfoID", 9}, {"IpcInfoName", 12}, {"IpcInfoBrand", 2}, {"IpcInfoAddMethod", 1}}}}}));
    chassis->add(new Card(0x1002, 1));
    chassis->add(new Card(0x1001, 0));
    chassis->add(new Card(0x1000, 1));
    chassis->groups.createOutputGroup(SScreenGroupId(1));

    deviceStartup::pushStartedData(*helper);

    const auto pushes = host->pendingPushes();
    std::vector<std::string> names;
    for (const auto& p : pushes) {
        names.push_back(p->getClassName());
    }
    ASSERT_EQ(names, (std::vector<std::string>{"CUpload0086", "CUpload38b1", "CUploadSubBoardManager",
                                               "CUploadPresetScene"}));
    const auto cameras = std::dynamic_pointer_cast<CUpload38b1>(pushes[1])->getVibIpcs();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].id, 3);
    EXPECT_EQ(cameras[0].name, "gate");
    EXPECT_EQ(cameras[0].type, 1);
    EXPECT_EQ(cameras[0].url, "rtsp://10.0.0.3/s");
    EXPECT_EQ(cameras[1].id, 9);
    EXPECT_EQ(cameras[1].name, "") << "a name of the wrong type reads as missing";
    EXPECT_EQ(cameras[1].brand, 2);
    EXPECT_EQ(cameras[1].addMethod, 1);

    const auto type = static_cast<ESubBoardID>(33);
    EXPECT_EQ(std::dynamic_pointer_cast<CUploadSubBoardManager>(pushes[2])->_getSubBoards(),
              (std::vector<SBoard>{SBoard(0x1000, type), SBoard(0x1002, type)}));
    EXPECT_EQ(std::dynamic_pointer_cast<CUploadPresetScene>(pushes[3])->getOutputGroups().size(), 1u);
}

TEST_F(StartedPushes, FrontLightGoesOffOnlyWhenAvailable) {
    CapturedLog log;
    addFrontLight(1);
    deviceStartup::afterStarted();
    EXPECT_EQ(log.count("set LightOff"), 1);
}

TEST_F(StartedPushes, UnavailableFrontLightIsLeftAlone) {
    CapturedLog log;
    addFrontLight(0);
    deviceStartup::afterStarted();
    EXPECT_FALSE(log.contains("set LightOff"));
}
