#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Spi.h"

struct SFrameWrapper;

// The SPI bus to the FPGA and its interrupt line. Writes carry parameter frames; each FPGA
// interrupt (SIGIO) makes the main loop read one frame of the FPGA. One object per process,
// reached through CSingleton<CSpi>.
class CSpi {
  public:
    static constexpr const char* kSpiNode = "/dev/spidev32766.0";
    static constexpr const char* kInterruptNode = "/dev/spi_device";
    static constexpr uint32_t kMode = 1;
    static constexpr uint32_t kSpeedHz = 10000000;
    static constexpr uint8_t kBitsPerWord = 8;
    static constexpr size_t kMaxTransfer = 3456;
    static constexpr size_t kHeaderTransfer = 64;
    static constexpr size_t kFrameHead = 16;
    static constexpr uint8_t kReadMarker = 0x02;
    static constexpr size_t kLengthOffset = 14;
    static constexpr uint16_t kMinLength = 16;
    static constexpr uint16_t kMaxLength = 3440;
    // Bytes of the frame that the header transfer already brings (64 minus the 16-byte head).
    static constexpr uint16_t kLengthInHeader = 48;

    CSpi();
    ~CSpi() = default;
    CSpi(const CSpi&) = delete;
    CSpi& operator=(const CSpi&) = delete;

    void SpiInit();
    void EnableCs(uint8_t level);
    bool Transfer(const uint8_t* tx, uint8_t* rx, size_t len);
    void SendDataToFpga(const uint8_t* data, uint16_t len);
    // Reads one FPGA frame into the wrapper; true when a frame was read.
    bool FpgaExtiInterupthandler(SFrameWrapper& frame);
    bool FpgaExtiInterupthandler(const std::shared_ptr<SFrameWrapper>& frame) {
        return frame && FpgaExtiInterupthandler(*frame);
    }

  private:
    std::unique_ptr<platform::ISpiLink> m_link;
    uint32_t m_mode = kMode;
    uint32_t m_speed = kSpeedHz;
    uint8_t m_bits = kBitsPerWord;
    std::mutex m_lock;
};

#include "runtime/common/CSingleton.h"

// The output threads write to the FPGA until the very end of the process, after the static
// objects have begun to go: the link object is therefore never destroyed.
template <>
inline CSpi& CSingleton<CSpi>::getInstance() {
    static CSpi* instance = new CSpi();
    return *instance;
}
