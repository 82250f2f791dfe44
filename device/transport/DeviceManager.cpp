#include "transport/DeviceManager.h"

#include "platform/LogCrossPlatform.h"

namespace {
void refused(const char* what, int index) {
    qrdlog(0, "[CDeviceManager::%s] progress index %d is out of range.", what, index);
}
}  // namespace

CDeviceManager* CDeviceManager::getInstance() {
    static CDeviceManager instance;
    return &instance;
}

void CDeviceManager::SetCurrentProgressStart(int index) {
    if (!valid(index)) {
        return refused("SetCurrentProgressStart", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progressInfos[index].SetToDefault();
}

void CDeviceManager::SetCurrentProgressBeginEnd(int index, int begin, int end) {
    if (!valid(index)) {
        return refused("SetCurrentProgressBeginEnd", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progressInfos[index].nBegin = begin;
    m_progressInfos[index].nEnd = end;
}

void CDeviceManager::SetCurrentProgressValue(int index, float share) {
    if (!valid(index)) {
        return refused("SetCurrentProgressValue", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    SProgressInfo& p = m_progressInfos[index];
    p.fValue = (static_cast<float>(p.nBegin) + static_cast<float>(p.nEnd - p.nBegin) * share) / 100.0f;
}

void CDeviceManager::SetCurrentProgressbFinish(int index, bool finished) {
    if (!valid(index)) {
        return refused("SetCurrentProgressbFinish", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    SProgressInfo& p = m_progressInfos[index];
    p.fValue = static_cast<float>(p.nEnd / 100.0);
    p.bFinish = finished;
    p.bCancel = false;
}

void CDeviceManager::SetCurrentProgressOpRet(int index, unsigned status) {
    if (!valid(index)) {
        return refused("SetCurrentProgressOpRet", index);
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_progressInfos[index].nOpRet = status;
}

int CDeviceManager::GetCurrentProgressBegin(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].nBegin : 0;
}

int CDeviceManager::GetCurrentProgressEnd(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].nEnd : 100;
}

float CDeviceManager::GetCurrentProgressValue(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].fValue : 0.0f;
}

bool CDeviceManager::GetCurrentProgressbFinish(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].bFinish : true;
}

unsigned CDeviceManager::GetCurrentProgressOpRet(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].nOpRet : 1;
}

bool CDeviceManager::GetCurrentProgressOpbCancel(int index) {
    std::lock_guard<std::mutex> lock(m_progressLock);
    return valid(index) ? m_progressInfos[index].bCancel : false;
}

bool CDeviceManager::CancelCurrentProgressOp(int index) {
    if (!valid(index)) {
        refused("CancelCurrentProgressOp", index);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_progressLock);
    if (m_progressInfos[index].bCancel) {
        return false;
    }
    m_progressInfos[index].bCancel = true;
    return true;
}

bool CDeviceManager::GetAllProgressbFinish() {
    std::lock_guard<std::mutex> lock(m_progressLock);
    for (const auto& p : m_progressInfos) {
        if (!p.bFinish) {
            return false;
        }
    }
    return true;
}

CDeviceSet* CDeviceManager::GetCurDeviceSet() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_curSet.get();
}

void CDeviceManager::SetCurDeviceSet(std::unique_ptr<CDeviceSet> set) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_curSet = std::move(set);
}

void CDeviceManager::ResetProgress() {
    std::lock_guard<std::mutex> lock(m_progressLock);
    for (auto& p : m_progressInfos) {
        p.Init();
    }
}
