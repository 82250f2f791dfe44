#pragma once

#include "module/base/detectAnswer/CCoreAnswerSource.h"

class CDeviceSimulatorHelper;

// The core answers (0060, 0061, 0065) read the device data through this source, which the device
// model installs while it lives.
class CDeviceAnswerSource : public ICoreAnswerSource {
  public:
    explicit CDeviceAnswerSource(CDeviceSimulatorHelper* helper) : m_helper(helper) {}

    uint8_t getDeviceType() override;
    uint8_t getOutputType() override;
    uint32_t getRealTimeChangeFlag() override;
    uint32_t getFunctionSwitchFlag() override;
    bool isUDiskConnected(int disk) override;
    std::vector<uint8_t> getFunctionSupportFlag() override;
    uint8_t getMaxLayerCnt() override;
    std::array<uint8_t, 32> getOutputPortCntInfo() override;
    std::array<uint8_t, 49> getDeviceUserAccountPassword() override;
    std::string getDeviceName() override;
    std::array<uint8_t, 32> getSerialNum() override;
    uint16_t getRkChipTemperature() override;
    std::tm getCurrentTime() override;
    std::optional<std::array<uint16_t, 9>> getBackBoardCntAndSlot() override;
    uint32_t getDevicesWorkStatusBits() override;
    std::array<uint8_t, 32> getDeviceNetWork() override;
    bool getNetworkState(const std::string& ifname, SNetworkState& state) override;

  private:
    CDeviceSimulatorHelper* m_helper;
};
