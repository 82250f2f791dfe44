#include <gtest/gtest.h>

#include "models/common/CDifferenceTypeFactory.h"
#include "platform/CommandRunner.h"
#include "platform/Gpio.h"
#include "platform/Properties.h"
#include "support/TempDeviceRoot.h"

namespace {

void setIdentity(int a, int b, int c, int d) {
    auto& gpio = platform::gpio();
    gpio.setLevel(83, a);
    gpio.setLevel(84, b);
    gpio.setLevel(85, c);
    gpio.setLevel(86, d);
}

}  // namespace

TEST(CDifferenceTypeFactory, ModelFromHardwareIdWinsOverStoredId) {
    struct Case {
        int gpio[4];
        const char* name;
        int deviceId;
        const char* pcb;
    };
    const Case cases[] = {
        {{1, 1, 0, 1}, "Varduna", 39, "1"}, {{1, 0, 1, 1}, "Vardo", 38, "0"},
        {{0, 1, 1, 1}, "Tolvane", 35, "2"}, {{1, 0, 0, 1}, "Sorrine", 41, "1"},
        {{1, 1, 1, 1}, "Tolvane", 35, "1"}, {{0, 0, 0, 0}, "Tolvane", 35, "0"},
    };
    for (const auto& c : cases) {
        TempDeviceRoot root;
        root.writeFile("/data/local/videoProcessor/defaultConfig.json", "{\"deviceId\":38,\"other\":1}");
        setIdentity(c.gpio[0], c.gpio[1], c.gpio[2], c.gpio[3]);
        CDifferenceTypeFactory::resetCacheForTest();
        CDifferenceTypeFactory factory;
        EXPECT_EQ(factory.getDeviceName(), c.name);
        EXPECT_EQ(static_cast<int>(CDifferenceTypeFactory::getNowDeviceIDByJson()), c.deviceId);
        EXPECT_EQ(root.readFile("/data/local/videoProcessor/defaultConfig.json"),
                  "{\"deviceId\":" + std::to_string(c.deviceId) + "}");
        EXPECT_EQ(platform::properties().get("rw.qrd.back_board_pcb_version").value_or(""), c.pcb);
    }
    CDifferenceTypeFactory::resetCacheForTest();
}

TEST(CDifferenceTypeFactory, StoredIdReadAndCreated) {
    TempDeviceRoot root;
    root.writeFile("/data/local/videoProcessor/defaultConfig.json", "{\"deviceId\":41.0}");
    CDifferenceTypeFactory::resetCacheForTest();
    EXPECT_EQ(CDifferenceTypeFactory::getNowDeviceIDByJson(), EDeviceID_Sorrine);

    TempDeviceRoot empty;
    root.writeFile("/data/local/videoProcessor/.keep", "");
    empty.writeFile("/data/local/videoProcessor/.keep", "");
    CDifferenceTypeFactory::resetCacheForTest();
    EXPECT_EQ(CDifferenceTypeFactory::getNowDeviceIDByJson(), EDeviceID_Tolvane);
    EXPECT_EQ(empty.readFile("/data/local/videoProcessor/defaultConfig.json"), "{\"deviceId\":35}");
    CDifferenceTypeFactory::resetCacheForTest();
}
