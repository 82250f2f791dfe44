#include "module/subBoard/IO/input/CIpcJointListData.h"

bool CIpcJointListData::GetVibIpcJointInfoByID(uint16_t id, tagSVibIpcJointInfo& info) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& joint : m_joints) {
        if (joint.id == id) {
            info = joint;
            return true;
        }
    }
    return false;
}

void CIpcJointListData::setVibIpcJointInfo(const tagSVibIpcJointInfo& info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& joint : m_joints) {
        if (joint.id == info.id) {
            joint = info;
            return;
        }
    }
    m_joints.push_back(info);
}
