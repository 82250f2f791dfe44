#include "core/channel/CSpi.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/frame/SFrameWrapper.h"
#include "platform/ByteOrder.h"

CSpi::CSpi() : m_link(platform::createSpiLink()) {
    SpiInit();
}

void CSpi::SpiInit() {
    if (!m_link->openBus(kSpiNode)) {
        spdlog::error("open spi device fail\n");
    }
    uint32_t mode = m_mode;
    if (!m_link->setMode(mode)) {
        spdlog::error("can't set spi mode\n");
    }
    if (!m_link->getMode(mode)) {
        spdlog::error("can't get spi mode\n");
    }
    uint8_t bits = m_bits;
    if (!m_link->setBitsPerWord(bits)) {
        spdlog::error("can't set spi bits per word\n");
    }
    if (!m_link->getBitsPerWord(bits)) {
        spdlog::error("can't get spi bits per word\n");
    }
    uint32_t speed = m_speed;
    if (!m_link->setMaxSpeed(speed)) {
        spdlog::error("can't set max speed hz\n");
    }
    if (!m_link->getMaxSpeed(speed)) {
        spdlog::error("can't get max speed hz\n");
    }
    spdlog::info("SpiInit Success");
    if (!m_link->openInterrupt(kInterruptNode)) {
        spdlog::error("open fpga GPIO Interrupt fail\n");
    }
    spdlog::info("FpgaExtiInterrupt Success\n");
}

void CSpi::EnableCs(uint8_t level) {
    if (!m_link->setChipSelect(level)) {
        spdlog::info(level != 0 ? "can't set cs high\n" : "can't set cs low\n");
    }
}

bool CSpi::Transfer(const uint8_t* tx, uint8_t* rx, size_t len) {
    if (len > kMaxTransfer) {
        spdlog::error("CSpi Transfer len over, len = {}\n", len);
        return false;
    }
    if (tx == nullptr || rx == nullptr) {
        spdlog::error("Transfer pTx == NULL || pRx == NULL\n");
        return false;
    }
    if (!m_link->transfer(tx, rx, len, m_speed, m_bits)) {
        spdlog::error("can't send spi message\n");
        return false;
    }
    return true;
}

void CSpi::SendDataToFpga(const uint8_t* data, uint16_t len) {
    if (data == nullptr) {
        spdlog::error("SendDataToFpga pData = NULL\n");
        return;
    }
    if (len > kMaxTransfer) {
        spdlog::error("SendDataToFpga len over, len = {}\n", len);
        return;
    }
    uint8_t rx[kMaxTransfer];
    std::lock_guard<std::mutex> lock(m_lock);
    EnableCs(1);
    Transfer(data, rx, len);
    EnableCs(0);
}

bool CSpi::FpgaExtiInterupthandler(SFrameWrapper& frame) {
    uint8_t tx[kMaxTransfer] = {};
    uint8_t header[kHeaderTransfer] = {};
    uint8_t rest[kMaxTransfer] = {};
    tx[0] = kReadMarker;
    std::lock_guard<std::mutex> lock(m_lock);
    EnableCs(1);
    if (!Transfer(tx, header, kHeaderTransfer)) {
        EnableCs(0);
        return false;
    }
    uint16_t len = bytes::getLE16(header + kLengthOffset);
    if (header[0] != kReadMarker || len < kMinLength || len > kMaxLength) {
        EnableCs(0);
        return false;
    }
    size_t restLen = len > kLengthInHeader ? len - kLengthInHeader : 0;
    if (restLen > 0) {
        tx[0] = 0;
        if (!Transfer(tx, rest, restLen)) {
            EnableCs(0);
            return false;
        }
    }
    EnableCs(0);
    const size_t total = static_cast<size_t>(len) + kFrameHead;
    uint8_t* out = frame.allocate(total);
    const size_t head = std::min(kHeaderTransfer, total);
    std::memcpy(out, header, head);
    if (restLen > 0) {
        std::memcpy(out + head, rest, restLen);
    }
    frame.channelType = FrameChannelType_FTA_SPI;
    return true;
}
