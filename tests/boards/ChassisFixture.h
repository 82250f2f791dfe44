#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "boards/FakeChassis.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "support/TempDeviceRoot.h"

// The running device: device data (with its boot manager, hot-standby settings and output groups)
// over a chassis whose boards and output groups a test lays out.
struct ChassisFixture : ::testing::Test {
    TempDeviceRoot root;
    std::unique_ptr<CDeviceSimulatorHelper> helper;
    std::unique_ptr<FakeChassis> chassis;

    void SetUp() override {
        CDifferenceTypeFactory::getInstance();
        CDifferenceTypeFactory::updateConfigJson(EDeviceID_Varduna, false);
        helper = std::make_unique<CDeviceSimulatorHelper>(nullptr, root.path() + "/store");
        chassis = std::make_unique<FakeChassis>(root.path() + "/store");
    }
    void TearDown() override {
        chassis.reset();
        helper.reset();
        CDifferenceTypeFactory::resetCacheForTest();
    }
};
