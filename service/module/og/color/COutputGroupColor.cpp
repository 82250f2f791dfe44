#include "module/og/color/COutputGroupColor.h"

std::vector<uint8_t> COutputGroupColor::GetOGColorTemperature() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_colorTemperature;
}

void COutputGroupColor::setOGColorTemperature(std::vector<uint8_t> record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_colorTemperature = std::move(record);
}

uint8_t COutputGroupColor::GetOGBright() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bright;
}

void COutputGroupColor::setOGBright(uint8_t bright) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bright = bright;
}

int32_t COutputGroupColor::SetOGAutoBright(uint8_t enable, uint8_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_autoEnable == enable && m_autoValue == value) {
        return 0;
    }
    m_autoEnable = enable;
    m_autoValue = value;
    return 1;
}

void COutputGroupColor::SetOGAutoBrightEnable(uint8_t enable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_autoEnable = enable;
}

uint8_t COutputGroupColor::getAutoBrightEnable() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_autoEnable;
}

uint8_t COutputGroupColor::getAutoBrightValue() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_autoValue;
}

void COutputGroupColor::paramChangeNotify(uint16_t, uint32_t) {
    ++m_notifies;
}

uint8_t COutputGroupColor::GetOGBitWidth() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bitWidth;
}

void COutputGroupColor::SetOGBitWidth(uint8_t width) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bitWidth = width;
}
