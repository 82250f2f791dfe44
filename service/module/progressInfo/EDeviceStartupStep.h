#pragma once

#include <cstdint>

// Numbered start-up steps; the host interprets the numbers.
enum EDeviceStartupStep : uint8_t {
    DEVICE_STARTUP_STEP_NONE = 0,
    DEVICE_STARTUP_STEP_LOAD_PARAM = 1,     // stored parameter objects loaded
    DEVICE_STARTUP_STEP_FPGA_LINK = 2,      // internal Ethernet link to the FPGA up
    DEVICE_STARTUP_STEP_BOARD_STATUS = 3,   // first board-status frames received
    DEVICE_STARTUP_STEP_BACK_BOARD = 4,     // back board ready
    DEVICE_STARTUP_STEP_SLOT_CARDS = 5,     // slot cards ready
    DEVICE_STARTUP_STEP_IP_CONFIG = 6,      // IP address configuration applied
    DEVICE_STARTUP_STEP_PARAM_TO_FPGA = 7,  // stored parameters pushed to the FPGA
    DEVICE_STARTUP_STEP_STATION_LOGO = 8,   // station logos restored
    DEVICE_STARTUP_STEP_BACKGROUND = 9,     // background images applied
    DEVICE_STARTUP_STEP_OSD = 10,           // OSD restored
};

// Status values of the start-up (16-bit return statuses as the host reads them).
namespace startupStatus {
constexpr uint16_t kDone = 0;
constexpr uint16_t kRunning = 255;
// The start-up as a whole: the FPGA link or its board-status frames never came.
constexpr uint16_t kStartupFailed = 257;
constexpr uint16_t kStepFailed = 258;
}  // namespace startupStatus

// Progress is in hundredths of a percent.
constexpr uint16_t kStartupProgressComplete = 10000;
