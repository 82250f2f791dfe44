#include "core/output/COutputFrames.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/output/CBaseOutputThread.h"

namespace {
constexpr auto kMemberGap = COutputBaseFrame::kMemberGap;
constexpr uint16_t kEverySlot = 0xFFFF;
constexpr float kFullPercent = 100.0f;
}  // namespace

bool CCompostieBaseFrame::IsFilterType() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_type != 0;
}

void CCompostieBaseFrame::SetFrameCompositeType(_eFrameCompositeType type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_type = type;
}

_eFrameCompositeType CCompostieBaseFrame::GetFrameCompositeType() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_type;
}

void CCompostieBaseFrame::calProgress(float fraction) {
    float percent = fraction * kFullPercent;
    uint16_t value = 0;
    if (!std::isnan(percent)) {
        value = static_cast<uint16_t>(std::min(percent, kFullPercent));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = value;
}

uint16_t CCompostieBaseFrame::getSendProgress() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progress;
}

void CCompostieBaseFrame::autoToSendProgress(const std::shared_ptr<CCompostieBaseFrame>& cp) {
    if (cp) {
        cp->timeToSendProgress();
    }
}

void CCompostieBaseFrame::FitledWay(OutputFrameList& frames, SlotFrameMap& slotMap) {
    if (frames.empty()) {
        return;
    }
    std::shared_ptr<COutputBaseFrame> newest = frames.back();
    frames.pop_back();
    if (!frames.empty()) {
        const auto& first = frames.front();
        auto& slotList = slotMap[{first->boardType(), first->unsharedBandwithChipIdx()}][first->slot()];
        for (const auto& f : frames) {
            auto it = std::find_if(
                slotList.begin(), slotList.end(),
                [&](const std::shared_ptr<COutputBaseFrame>& x) { return x->frameKey() == f->frameKey(); });
            if (it != slotList.end()) {
                slotList.erase(it);
            }
        }
    }
    frames.clear();
    frames.push_back(newest);
}

COutputBaseFrame::COutputBaseFrame() : m_cp(std::make_shared<CCompostieBaseFrame>(0)) {}

bool COutputBaseFrame::IsFrameInCompatibleWithCDAutoCard() const {
    if (ctlType() == FrameControlType_TRANSPARENT_RCV) {
        return true;
    }
    auto cp = getCpFrame();
    return cp && cp->IsCompositeTypeInCompatibleWithCDAutoCard();
}

COutputRawFrame::COutputRawFrame(std::shared_ptr<SFrameWrapper> frame) : m_frame(std::move(frame)) {
    m_name = "COutputRawFrame";
    if (!m_frame) {
        m_frame = std::make_shared<SFrameWrapper>();
    }
}

void COutputRawFrame::send(CBaseOutputThread* thread) {
    thread->send(m_frame);
    thread->outputFrameSent(this);
}

std::string COutputRawFrame::toString() const {
    return m_name + ": " + m_frame->toString();
}

COutputSerialFrame::COutputSerialFrame(const OutputFrameList& frames) : m_frames(frames) {
    m_name = "COutputSerialFrame";
    chooseRepresentative();
}

COutputSerialFrame::COutputSerialFrame(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers) {
    m_name = "COutputSerialFrame";
    for (const auto& w : wrappers) {
        m_frames.push_back(std::make_shared<COutputRawFrame>(w));
    }
    chooseRepresentative();
}

void COutputSerialFrame::chooseRepresentative() {
    if (!m_frames.empty()) {
        m_rep = m_frames.front();
    } else {
        m_rep = std::make_shared<COutputRawFrame>(std::make_shared<SFrameWrapper>());
    }
}

void COutputSerialFrame::send(CBaseOutputThread* thread) {
    spdlog::debug("{}/{}: size {}:  {}", m_name, "send", m_frames.size(), getDebugString());
    while (!m_frames.empty()) {
        uint8_t state = thread->getOutputState();
        if (state == CBaseOutputThread::kStateStopped) {
            break;
        }
        if (state == CBaseOutputThread::kStatePaused) {
            std::this_thread::sleep_for(kMemberGap);
            continue;
        }
        auto member = m_frames.front();
        if (thread->isTimeToSend(member.get())) {
            if (!thread->isToDiscard(member.get())) {
                member->send(thread);
            }
            m_frames.pop_front();
        }
        std::this_thread::sleep_for(kMemberGap);
    }
    thread->outputFrameSent(this);
}

std::list<std::shared_ptr<SFrameWrapper>> COutputSerialFrame::getFrameWrappers() {
    std::list<std::shared_ptr<SFrameWrapper>> out;
    for (auto& f : m_frames) {
        out.splice(out.end(), f->getFrameWrappers());
    }
    return out;
}

std::string COutputSerialFrame::getDebugString() const {
    std::string s = "serial: ";
    for (const auto& f : m_frames) {
        for (const auto& w : f->getFrameWrappers()) {
            s += " tm - " + std::to_string(w->tm);
        }
    }
    return s;
}

std::string COutputSerialFrame::toString() const {
    return m_name + ": " + std::to_string(m_frames.size());
}

COutputParallelFrame::COutputParallelFrame(const SlotFrameMap& slotMap) : m_slotMap(slotMap) {
    m_name = "COutputParallelFrame";
    chooseRepresentative();
}

COutputParallelFrame::COutputParallelFrame(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers) {
    m_name = "COutputParallelFrame";
    for (const auto& w : wrappers) {
        auto raw = std::make_shared<COutputRawFrame>(w);
        m_slotMap[{raw->boardType(), raw->unsharedBandwithChipIdx()}][raw->slot()].push_back(raw);
    }
    chooseRepresentative();
}

void COutputParallelFrame::chooseRepresentative() {
    OutputFrameList fronts = getSlotFront();
    if (!fronts.empty()) {
        m_rep = fronts.front();
    } else {
        m_rep = std::make_shared<COutputRawFrame>(std::make_shared<SFrameWrapper>());
    }
}

OutputFrameList COutputParallelFrame::getSlotFront() const {
    OutputFrameList result;
    for (const auto& [key, slots] : m_slotMap) {
        std::vector<std::shared_ptr<COutputBaseFrame>> firsts;
        for (const auto& [slot, list] : slots) {
            if (!list.empty()) {
                firsts.push_back(list.front());
            }
        }
        std::stable_sort(firsts.begin(), firsts.end(), &COutputBaseFrame::spValueCmp);
        OutputFrameList taken;
        for (const auto& f : firsts) {
            if (f->slot() == kEverySlot) {
                // A frame for every slot never shares a pass with single-slot frames.
                if (taken.empty()) {
                    taken.push_back(f);
                }
                break;
            }
            taken.push_back(f);
        }
        result.splice(result.end(), taken);
    }
    return result;
}

OutputFrameList COutputParallelFrame::getTimeFiltered(CBaseOutputThread* thread,
                                                      const OutputFrameList& frames) const {
    OutputFrameList out;
    for (const auto& f : frames) {
        if (thread->isTimeToSend(f.get())) {
            out.push_back(f);
        }
    }
    return out;
}

void COutputParallelFrame::removeSent(const OutputFrameList& frames) {
    for (const auto& f : frames) {
        auto outer = m_slotMap.find({f->boardType(), f->unsharedBandwithChipIdx()});
        if (outer == m_slotMap.end()) {
            continue;
        }
        auto inner = outer->second.find(f->slot());
        if (inner == outer->second.end()) {
            continue;
        }
        auto& list = inner->second;
        auto it = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<COutputBaseFrame>& x) {
            return x->frameKey() == f->frameKey();
        });
        if (it != list.end()) {
            list.erase(it);
        }
    }
}

void COutputParallelFrame::send(CBaseOutputThread* thread) {
    auto anyLeft = [this] {
        for (const auto& [key, slots] : m_slotMap) {
            for (const auto& [slot, list] : slots) {
                if (!list.empty()) {
                    return true;
                }
            }
        }
        return false;
    };
    while (anyLeft()) {
        if (thread->getOutputState() == CBaseOutputThread::kStateStopped) {
            break;
        }
        OutputFrameList due = getTimeFiltered(thread, getSlotFront());
        OutputFrameList sent;
        for (const auto& f : due) {
            if (thread->isTimeToSend(f.get())) {
                if (!thread->isToDiscard(f.get())) {
                    f->send(thread);
                }
                sent.push_back(f);
            }
        }
        removeSent(sent);
        std::this_thread::sleep_for(kMemberGap);
    }
    thread->outputFrameSent(this);
    m_slotMap.clear();
}

std::list<std::shared_ptr<SFrameWrapper>> COutputParallelFrame::getFrameWrappers() {
    std::list<std::shared_ptr<SFrameWrapper>> out;
    for (auto& [key, slots] : m_slotMap) {
        for (auto& [slot, list] : slots) {
            for (auto& f : list) {
                out.splice(out.end(), f->getFrameWrappers());
            }
        }
    }
    return out;
}

std::string COutputParallelFrame::getDebugString() const {
    std::string s;
    char line[128];
    for (const auto& [key, slots] : m_slotMap) {
        std::snprintf(line, sizeof(line), "--------- boardType: %s, chipIdx:%d \n",
                      std::to_string(key.first).c_str(), key.second);
        s += line;
        for (const auto& [slot, list] : slots) {
            if (!list.empty()) {
                std::snprintf(line, sizeof(line), "slot :%d frames: %ld\n", slot,
                              static_cast<long>(list.size()));
                s += line;
            }
        }
    }
    return s;
}

std::string COutputParallelFrame::toString() const {
    return m_name + ": " + getDebugString();
}
