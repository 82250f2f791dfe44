#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SFrameWrapper;
struct tagSA2FCmdDeal;

// The main board's power microcontroller on I2C bus 7 (8-bit address 0x48): reboot, reset and
// shut-down frames (through the I2C-7 output channel, which writes them to register 6), ARM-chip
// upgrade frames, and its power-on-by-plugging register. Present on PCB revisions 4 and 5.
class CRkToArmPowerFrame {
  public:
    static constexpr const char* kBusNode = "/dev/i2c-7";
    static constexpr uint8_t kAddress8 = 0x48;
    static constexpr uint8_t kPowerOnByPluggingRegister = 0x0B;
    static constexpr uint8_t kPowerOnModeReadRegister = 0x0E;
    static constexpr uint8_t kFrameRegister = 0x06;
    static constexpr size_t kFrameSize = 26;
    static constexpr uint8_t kRebootCommand = 0x0C;
    static constexpr uint8_t kResetArmChipCommand = 0x0D;
    static constexpr uint8_t kShutdownCommand = 0x0F;
    static constexpr uint8_t kResetArmChipParameter = 5;
    // The microcontroller needs this pause after each frame.
    static constexpr uint32_t kFrameIntervalUs = 7000;

    // Identification pins of the main board, lines 155, 153 and 151 in that order.
    static std::vector<int> getNowGPIO();
    static bool usesPowerController();

    static void rebootDevice(uint8_t mode);
    static void resetArmChip();
    static void shutdownDevice();
    // Writes the power-on-by-plugging value; nothing on boards without the controller.
    static void setPowerOnByPlugging(uint8_t value);
    // Reads the power-on mode register: 0 on success, -1 on failure (value left alone).
    static int readPowerOnMode(uint8_t& value);
    // Queues the frame of a command record on the I2C-7 channel (ARM-chip upgrade frames).
    static void sendSFrameWrapperIIC7(const tagSA2FCmdDeal& record, const std::string& tag);

    // The 26-byte power frame of a command and its parameter.
    static std::vector<uint8_t> buildPowerFrame(uint8_t command, uint8_t parameter);
    // The wrapper a power frame travels in on the I2C-7 channel.
    static std::shared_ptr<SFrameWrapper> wrapPowerFrame(const std::vector<uint8_t>& frame,
                                                         const std::string& tag);

  private:
    static bool writeBytes(const std::vector<uint8_t>& bytes);
    static void queue(const std::shared_ptr<SFrameWrapper>& frame);
    static void sendPowerFrame(uint8_t command, uint8_t parameter, const char* tag);
};
