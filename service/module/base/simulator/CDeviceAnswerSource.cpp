#include "module/base/simulator/CDeviceAnswerSource.h"

#include <algorithm>
#include <cstring>

#include "module/base/network/CNetworkUtils.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "platform/ByteOrder.h"

uint8_t CDeviceAnswerSource::getDeviceType() {
    return static_cast<uint8_t>(CDeviceSimulatorHelper::getDeviceType());
}

uint8_t CDeviceAnswerSource::getOutputType() {
    return m_helper->GetOutputType();
}

uint32_t CDeviceAnswerSource::getRealTimeChangeFlag() {
    return m_helper->getBasicData()->GetRealTimeChangeFlag();
}

uint32_t CDeviceAnswerSource::getFunctionSwitchFlag() {
    return m_helper->getBasicData()->GetFunctionSwitchFlag();
}

bool CDeviceAnswerSource::isUDiskConnected(int disk) {
    return m_helper->getBasicData()->getUDiskConnectInfo(static_cast<EUSBID>(disk)) != 0;
}

std::vector<uint8_t> CDeviceAnswerSource::getFunctionSupportFlag() {
    std::vector<uint8_t> out = ICoreAnswerSource::getFunctionSupportFlag();
    const auto flags = m_helper->getBasicData()->GetFunctionSupportFlag();
    std::copy(flags.begin(), flags.begin() + std::min(flags.size(), out.size()), out.begin());
    return out;
}

uint8_t CDeviceAnswerSource::getMaxLayerCnt() {
    return static_cast<uint8_t>(m_helper->getMaxLayerCnt());
}

std::array<uint8_t, 32> CDeviceAnswerSource::getOutputPortCntInfo() {
    return m_helper->getOutputPortCntInfo().bytes();
}

std::array<uint8_t, 49> CDeviceAnswerSource::getDeviceUserAccountPassword() {
    // The password bytes stay zero: only a salted hash of it exists.
    std::array<uint8_t, 49> out{};
    const auto login = m_helper->getSecurityData()->GetDeviceUserAccountPassword();
    out[0] = login.loginFlag;
    std::memcpy(out.data() + 1, login.account.data.data(), login.account.data.size());
    return out;
}

std::string CDeviceAnswerSource::getDeviceName() {
    return m_helper->getBasicData()->GetDeviceName();
}

std::array<uint8_t, 32> CDeviceAnswerSource::getSerialNum() {
    return m_helper->getSecurityData()->GetSerialNum().data;
}

uint16_t CDeviceAnswerSource::getRkChipTemperature() {
    return m_helper->getRkChipTemperature();
}

std::tm CDeviceAnswerSource::getCurrentTime() {
    return m_helper->getSecurityData()->GetCurrentTime();
}

std::optional<std::array<uint16_t, 9>> CDeviceAnswerSource::getBackBoardCntAndSlot() {
    CDeviceSimulator* device = m_helper->getDeviceSimulator();
    CBackBoardSimulator* back =
        device ? device->getFirstSubBoardSimulator<CBackBoardSimulator*>(true) : nullptr;
    if (back == nullptr) {
        return std::nullopt;
    }
    return back->getBoardCntAndSlot();
}

uint32_t CDeviceAnswerSource::getDevicesWorkStatusBits() {
    return m_helper->getDevicesWorkStatusBits();
}

std::array<uint8_t, 32> CDeviceAnswerSource::getDeviceNetWork() {
    const tagSNetworkSetting s = m_helper->getBasicData()->GetDeviceNetWork();
    std::array<uint8_t, 32> out{};
    out[0] = s.dhcp;
    std::copy(s.ipAddr.begin(), s.ipAddr.end(), out.begin() + 1);
    std::copy(s.mask.begin(), s.mask.end(), out.begin() + 5);
    std::copy(s.gateway.begin(), s.gateway.end(), out.begin() + 9);
    bytes::putLE16(out.data() + 13, s.port);
    std::copy(s.further.begin(), s.further.end(), out.begin() + 15);
    return out;
}

bool CDeviceAnswerSource::getNetworkState(const std::string& ifname, SNetworkState& state) {
    tagSNetworkState live;
    const bool ok = CNetworkUtils::getNetworkState(live, ifname);
    state.bytes[0] = live.running;
    std::copy(live.ipAddr.begin(), live.ipAddr.end(), state.bytes.begin() + 1);
    std::copy(live.mask.begin(), live.mask.end(), state.bytes.begin() + 5);
    std::copy(live.gateway.begin(), live.gateway.end(), state.bytes.begin() + 9);
    std::copy(live.mac.begin(), live.mac.end(), state.bytes.begin() + 13);
    return ok;
}
