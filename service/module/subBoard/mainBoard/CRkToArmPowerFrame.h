#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The main board's power microcontroller on I2C bus 7 (8-bit address 0x48): reboot and shut-down
// requests, and its power-on-by-plugging register. Present on boards whose identification pins
// read 0,0,1 or 0,1,1.
class CRkToArmPowerFrame {
  public:
    static constexpr const char* kBusNode = "/dev/i2c-7";
    static constexpr uint8_t kAddress8 = 0x48;
    static constexpr uint8_t kPowerOnByPluggingRegister = 0x0B;
    static constexpr uint8_t kPowerOnModeReadRegister = 0x0E;
    static constexpr uint8_t kFrameRegister = 0x06;
    static constexpr size_t kFrameSize = 26;
    static constexpr uint8_t kRebootCommand = 0x0C;
    static constexpr uint8_t kShutdownCommand = 0x0F;

    // Identification pins of the main board, lines 155, 153 and 151 in that order.
    static std::vector<int> getNowGPIO();
    static bool usesPowerController();

    static void rebootDevice(uint8_t mode);
    static void shutdownDevice();
    // Writes the power-on-by-plugging value; nothing on boards without the controller.
    static void setPowerOnByPlugging(uint8_t value);
    // Reads the power-on mode register: 0 on success, -1 on failure (value left alone).
    static int readPowerOnMode(uint8_t& value);

    // The 26-byte power frame of a command and its parameter.
    static std::vector<uint8_t> buildPowerFrame(uint8_t command, uint8_t parameter);

  private:
    static bool writeBytes(const std::vector<uint8_t>& bytes);
};
