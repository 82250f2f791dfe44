#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"

#include <tuple>

bool SReadBackEdidInfo::operator==(const SReadBackEdidInfo& o) const {
    auto fields = [](const SReadBackEdidInfo& r) {
        return std::tie(r.isValid, r.bContactLcd, r.frameRate, r.width, r.height, r.flag, r.HFrontPorch,
                        r.VFrontPorch, r.HSyncWidth, r.VSyncHeight, r.HsyncPol, r.VsyncPol, r.HBackPorch,
                        r.VBackPorch, r.HTotal, r.VTotal, r.pixelFreq, r.edid);
    };
    return fields(*this) == fields(o);
}

SReadBackEdidInfo CVideoOutputPortSimulator::getEdid() const {
    std::lock_guard<std::mutex> lock(m_edidMutex);
    return m_edid;
}

bool CVideoOutputPortSimulator::setEdid(const SReadBackEdidInfo& info) {
    std::lock_guard<std::mutex> lock(m_edidMutex);
    if (m_edid == info) {
        return false;
    }
    m_edid = info;
    return true;
}

tagSVibVideoEDID CVideoOutputBoardSimulator::getVideoEDID() const {
    std::lock_guard<std::mutex> lock(m_videoMutex);
    return m_videoEdid;
}

void CVideoOutputBoardSimulator::setVideoEDID(const tagSVibVideoEDID& edid) {
    std::lock_guard<std::mutex> lock(m_videoMutex);
    m_videoEdid = edid;
}

std::optional<uint8_t> CVideoOutputBoardSimulator::getCtrlVideoInterfacArmChip() const {
    std::lock_guard<std::mutex> lock(m_videoMutex);
    return m_armChip;
}

void CVideoOutputBoardSimulator::setCtrlVideoInterfacArmChip(std::optional<uint8_t> chipKey) {
    std::lock_guard<std::mutex> lock(m_videoMutex);
    m_armChip = chipKey;
}

std::array<uint8_t, 2> CVideoOutputPortSimulator::getHdcpInfo() const {
    std::lock_guard<std::mutex> lock(m_edidMutex);
    return m_hdcp;
}

void CVideoOutputPortSimulator::setHdcpInfo(const std::array<uint8_t, 2>& info) {
    std::lock_guard<std::mutex> lock(m_edidMutex);
    m_hdcp = info;
}
