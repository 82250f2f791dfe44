#include "platform/emu/EmulatedPowerMcu.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "platform/DeviceRoot.h"
#include "platform/emu/EmulatedBoards.h"

namespace platform::emu {
namespace {

// The status record is laid out as a board-status record of the board's chip 3.
constexpr size_t kOnlineOffset = 4;
constexpr size_t kMinorOffset = 10;
constexpr size_t kMajorOffset = 11;
constexpr size_t kFlagsOffset = 17;
constexpr size_t kTemperatureOffset = 18;
constexpr uint8_t kDefaultMajor = 1;
constexpr uint8_t kDefaultMinor = 3;
constexpr uint8_t kCheckPassed = 0x01;
constexpr double kDefaultTemperature = 38.0;

}  // namespace

EmulatedPowerMcu::EmulatedPowerMcu() {
    m_status[kOnlineOffset] = 1;
    m_status[kMinorOffset] = kDefaultMinor;
    m_status[kMajorOffset] = kDefaultMajor;
    m_status[kFlagsOffset] = kCheckPassed;
    const uint16_t t = EmulatedBoards::encodeTemperature(kDefaultTemperature);
    m_status[kTemperatureOffset] = static_cast<uint8_t>(t & 0xFF);
    m_status[kTemperatureOffset + 1] = static_cast<uint8_t>(t >> 8);
}

void EmulatedPowerMcu::write(const uint8_t* data, size_t len) {
    if (len == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_selected = data[0];
    if (m_selected == kFrameRegister) {
        m_frames.emplace_back(data, data + len);
        std::string line;
        for (size_t i = 0; i < len; ++i) {
            line += fmt::format("{:02X}{}", data[i], i + 1 < len ? " " : "\n");
        }
        std::ofstream(emulatedStateDir() + "/" + kLogName, std::ios::app) << line;
        return;
    }
    if (m_selected == kPluggingRegister) {
        if (len > 1) {
            m_plugging = data[1];
        }
        return;
    }
    for (size_t i = 1; i < len; ++i) {
        m_registers[static_cast<uint8_t>(m_selected + i - 1)] = data[i];
    }
}

bool EmulatedPowerMcu::read(uint8_t* data, size_t len) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_answering) {
        return false;
    }
    if (m_selected == kStatusRegister) {
        std::fill(data, data + len, 0);
        std::copy(m_status, m_status + std::min(len, kStatusSize), data);
        return true;
    }
    if (m_selected == kPluggingRegister) {
        std::fill(data, data + len, 0);
        if (len > 0) {
            data[0] = m_plugging;
        }
        return true;
    }
    for (size_t i = 0; i < len; ++i) {
        data[i] = m_registers[static_cast<uint8_t>(m_selected + i)];
    }
    return true;
}

std::vector<std::vector<uint8_t>> EmulatedPowerMcu::frames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

uint8_t EmulatedPowerMcu::plugging() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_plugging;
}

void EmulatedPowerMcu::setStatus(const std::vector<uint8_t>& status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fill(m_status, m_status + kStatusSize, 0);
    std::copy(status.begin(), status.begin() + static_cast<long>(std::min(status.size(), kStatusSize)),
              m_status);
}

void EmulatedPowerMcu::setAnswering(bool answering) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answering = answering;
}

}  // namespace platform::emu
