#include "module/og/COutputGroupBasePara.h"

bool COutputGroupBasePara::GetBatchEnd() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_batchEnd;
}

void COutputGroupBasePara::SetBatchEnd(bool batchEnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batchEnd = batchEnd;
}

void COutputGroupBasePara::SetSendParamFlag(std::set<EFpgaParam> kinds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sendParamFlag.insert(kinds.begin(), kinds.end());
}

std::set<EFpgaParam> COutputGroupBasePara::GetSendParamFlag() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sendParamFlag;
}

std::set<EFpgaParam> COutputGroupBasePara::TakeSendParamFlag() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::set<EFpgaParam> out;
    out.swap(m_sendParamFlag);
    return out;
}

std::string COutputGroupBasePara::GetOGName() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

void COutputGroupBasePara::SetOGName(std::string name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_name = std::move(name);
}

uint8_t COutputGroupBasePara::GetOGScreenType() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_screenType;
}

void COutputGroupBasePara::SetOGScreenType(uint8_t type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_screenType = type;
}

uint8_t COutputGroupBasePara::GetEnableLayout() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enableLayout;
}

void COutputGroupBasePara::SetEnableLayout(uint8_t enable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enableLayout = enable;
}
