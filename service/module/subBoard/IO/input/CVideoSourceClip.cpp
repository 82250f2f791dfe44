#include "module/subBoard/IO/input/CVideoSourceClip.h"

bool CVideoSourceClip::GetVideoClipByClipId(uint8_t clipId, SVibVideoMultiClip& clip) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& c : m_clips) {
        if (c.clipId == clipId) {
            clip = c;
            return true;
        }
    }
    return false;
}

void CVideoSourceClip::setVideoClip(const SVibVideoMultiClip& clip) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& c : m_clips) {
        if (c.clipId == clip.clipId) {
            c = clip;
            return;
        }
    }
    m_clips.push_back(clip);
}

std::vector<SVibVideoMultiClip> CVideoSourceClip::getVideoClips() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clips;
}
