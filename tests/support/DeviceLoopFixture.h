#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/loop/CLibevent.h"
#include "core/loop/CUdpServer.h"
#include "hostlink/LoopSupport.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "runtime/common/CSingleton.h"
#include "support/TempDeviceRoot.h"

// The device service's host loop on an ephemeral port, answering from a device model of its own,
// and one host connected over TCP.
class DeviceLoopFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        CDeviceSimulator::SOptions options;
        options.startServices = false;
        device = std::make_unique<CDeviceSimulator>(options);
        prepareDevice();
        loop().addStartHook([](event_base*) {});
        thread = std::thread([] { CSingleton<CLibevent>::getInstance().run(0, 0); });
        ASSERT_TRUE(looptest::waitFor([] { return CSingleton<CLibevent>::getInstance().isRunning(); }));
        ASSERT_TRUE(loop().getUdpServer()->waitBound(5000));
        ASSERT_TRUE(tcp.connectTo(loop().getTcpPort()));
    }
    void TearDown() override {
        loop().stop();
        thread.join();
    }
    // Lays the device model out before the loop opens.
    virtual void prepareDevice() {}
    static CLibevent& loop() { return CSingleton<CLibevent>::getInstance(); }
    CDeviceSimulatorHelper& data() { return *device->getDeviceSimulatorHelper(); }

    TempDeviceRoot root;
    std::unique_ptr<CDeviceSimulator> device;
    std::thread thread;
    looptest::TcpClient tcp;
};
