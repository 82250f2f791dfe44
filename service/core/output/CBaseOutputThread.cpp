#include "core/output/CBaseOutputThread.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "module/base/upgrade/CUpgradeManager.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"

namespace {
const auto kProcessStart = std::chrono::steady_clock::now();
}

CBaseOutputThread::CBaseOutputThread(const std::string& threadName) : IBaseThread(threadName) {}

CBaseOutputThread::~CBaseOutputThread() {
    notifyAndWaitThreadStop();
}

uint64_t CBaseOutputThread::now() const {
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    if (dm != nullptr) {
        return dm->getTimeStamp();
    }
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - kProcessStart)
                                     .count());
}

bool CBaseOutputThread::isAdapted(EFrameChannelType type) {
    switch (type) {
        case FrameChannelType_FTA_SPI:
        case FrameChannelType_HTA_LAN:
        case FrameChannelType_HTA_RS232:
        case FrameChannelType_FATA_RS232:
        case FrameChannelType_ATH_LAN:
        case FrameChannelType_ATH_USB:
        case FrameChannelType_ATH_RS232:
        case FrameChannelType_ATFA_RS232:
        case FrameChannelType_LATA_RS232:
        case FrameChannelType_ATLA_RS232:
            return true;
        default:
            return false;
    }
}

void CBaseOutputThread::initThread() {
    m_outputState.store(kStateRunning);
    startThread();
}

void CBaseOutputThread::setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) {
    spdlog::debug("CBaseOutputThread/{}: {}", "setOutputFrame", frame->toString());
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(frame);
    }
    m_queueCv.notify_one();
}

bool CBaseOutputThread::isOutputFrameThrough(const std::shared_ptr<COutputBaseFrame>& frame) {
    // While the front panel takes new firmware, only the upgrade frames may reach it.
    if (!frame || frame->channelType() != FrameChannelType_ATFA_RS232 ||
        frame->ctlType() == FrameControlType_UPGRADE_ATFA_RS232) {
        return true;
    }
    CUpgradeManager* upgrades = CCenterManager::getInstance().getUpgradeManager();
    return upgrades == nullptr || !upgrades->isFontPanelUpgrading();
}

bool CBaseOutputThread::isTimeToSend(COutputBaseFrame* frame) {
    if (!m_lastSend) {
        return true;
    }
    const uint64_t t = now();
    const uint64_t prev =
        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(frame->previousInterval())));
    return t >= m_lastSend->time + m_lastSend->interval.getValue() + prev;
}

void CBaseOutputThread::send(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        spdlog::warn("CBaseOutputThread/send sfw not valid");
        return;
    }
    CSingleton<CLibevent>::getInstance().sendData(frame);
}

void CBaseOutputThread::outputFrameSent(COutputBaseFrame* frame) {
    if (frame != nullptr) {
        updateSentTime(frame);
    }
}

int64_t CBaseOutputThread::getCurrentTimems() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void CBaseOutputThread::updateSentTime(COutputBaseFrame* frame) {
    if (!m_lastSend) {
        m_lastSend = std::make_shared<_tagSLastFrameSendTime>();
    }
    m_lastSend->boardType = frame->boardType();
    m_lastSend->slot = frame->slot();
    m_lastSend->interval = CframeIntervalUs(frame->interval());
    m_lastSend->time = now();
}

std::list<std::shared_ptr<COutputBaseFrame>> CBaseOutputThread::getFrames() {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (m_queue.empty() && threadIsRunning()) {
        m_queueCv.wait_for(lock, kStopPoll);
    }
    std::list<std::shared_ptr<COutputBaseFrame>> out;
    out.swap(m_queue);
    return out;
}

std::shared_ptr<COutputSerialFrame> CBaseOutputThread::getOutputFrame() {
    auto frames = getFrames();
    if (frames.empty()) {
        return nullptr;
    }
    return std::make_shared<COutputSerialFrame>(frames);
}

void CBaseOutputThread::ThreadRun() {
    try {
        auto frame = getOutputFrame();
        if (frame && frame->isValid()) {
            frame->send(this);
        }
    } catch (const std::exception& e) {
        spdlog::error("{}: sending threw: {}", m_name, e.what());
    }
    std::this_thread::sleep_for(std::chrono::microseconds(m_passPauseUs));
}

void CBaseOutputThread::onThreadExit() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
    m_outputState.store(kStateStopped);
}

CFpgaLanOutputThread::CFpgaLanOutputThread(const std::string& threadName)
    : CBaseOutputThread(threadName), CTimerThread(kTimerBasePeriodMs) {
    m_name = "CFpgaLanOutputThread";
    m_passPauseUs = kLanPassPauseUs;
    spdlog::debug("{}/{} construction", m_name, "CFpgaLanOutputThread");
}

CFpgaLanOutputThread::~CFpgaLanOutputThread() {
    {
        std::lock_guard<std::mutex> lock(m_timerIdMutex);
        if (m_autoDetectTimerId != 0) {
            killTimer(m_autoDetectTimerId);
            m_autoDetectTimerId = 0;
        }
    }
    stopTimerThread();
    notifyAndWaitThreadStop();
}

void CFpgaLanOutputThread::queueInTable(const std::shared_ptr<COutputBaseFrame>& frame) {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        auto& list = m_pending[{frame->boardType(), frame->unsharedBandwithChipIdx()}][frame->slot()];
        if (frame->priority() == kFrontPriority) {
            list.push_front(frame);
        } else {
            list.push_back(frame);
        }
    }
    m_queueCv.notify_one();
}

bool CFpgaLanOutputThread::conflictsWithTransparentTraffic() {
    size_t cc = 0;
    {
        std::lock_guard<std::mutex> lock(m_ccMutex);
        cc = ccFrames.size();
    }
    return m_mode.load() == OTH_INCOMPATIBLE_AUTODETECT_RCV || cc != 0 || isCompositeTypeFrameInQueue() != 0;
}

void CFpgaLanOutputThread::setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) {
    spdlog::debug("{}/{}: mode: {} frame: {}", m_name, "setOutputFrame",
                  fpgaLanOutputToRcvEnumToString(m_mode.load()), frame->getDebugString());
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        if (frame->ctlType() == FrameControlType_DETECTRCV_AUTOMATIC) {
            size_t cc = 0;
            {
                std::lock_guard<std::mutex> ccLock(m_ccMutex);
                cc = ccFrames.size();
            }
            _eFrameCompositeType cp = isCompositeTypeFrameInQueue();
            if (m_mode.load() == OTH_INCOMPATIBLE_AUTODETECT_RCV || cc != 0 || cp != 0) {
                spdlog::debug("{}/{} discard cd frame  incompatibleWithAutoDetectRcvFrames exists: {}",
                              m_name, "setOutputFrame", cc + static_cast<size_t>(cp));
                return;
            }
        }
        auto& list = m_pending[{frame->boardType(), frame->unsharedBandwithChipIdx()}][frame->slot()];
        if (frame->priority() == kFrontPriority) {
            list.push_front(frame);
        } else {
            list.push_back(frame);
        }
        std::lock_guard<std::mutex> ccLock(m_ccMutex);
        if (frame->ctlType() == FrameControlType_TRANSPARENT_RCV && frame->getCpFrameType() == 0) {
            ccFrames.push_back(frame);
        }
        std::lock_guard<std::mutex> cpLock(m_cpTypeMutex);
        if (frame->getCpFrameType() != 0) {
            m_cpTypeFrames[frame->getCpFrameType()].push_back(frame);
        }
    }
    if (frame->IsFrameInCompatibleWithCDAutoCard()) {
        setDelayToAutoDetectTimer();
    }
    m_queueCv.notify_one();
}

bool CFpgaLanOutputThread::isToDiscard(COutputBaseFrame* frame) {
    if (frame == nullptr || frame->ctlType() != FrameControlType_DETECTRCV_AUTOMATIC) {
        return false;
    }
    if (!conflictsWithTransparentTraffic()) {
        return false;
    }
    spdlog::debug("{} {} discard: {}", m_name, "isToDiscard", frame->toString());
    return true;
}

_eFrameCompositeType CFpgaLanOutputThread::isCompositeTypeFrameInQueue() {
    std::lock_guard<std::mutex> lock(m_cpTypeMutex);
    for (const auto& [type, list] : m_cpTypeFrames) {
        if (!list.empty() && list.front()->getCpFrame() &&
            list.front()->getCpFrame()->IsCompositeTypeInCompatibleWithCDAutoCard()) {
            return type;
        }
    }
    return 0;
}

std::string CFpgaLanOutputThread::fpgaLanOutputToRcvEnumToString(EFpgaLanOutputToRcv mode) {
    switch (mode) {
        case OTH_AUTODETECT_RCV:
            return "OTH_AUTODETECT_RCV";
        case OTH_INCOMPATIBLE_AUTODETECT_RCV:
            return "OTH_INCOMPATIBLE_AUTODETECT_RCV";
    }
    spdlog::critical("{}/{}: Param not valid", m_name, "fpgaLanOutputToRcvEnumToString");
    return {};
}

void CFpgaLanOutputThread::setOthToRcvMode(EFpgaLanOutputToRcv mode) {
    spdlog::debug("{} {}: from {} to {}", m_name, "setOthToRcvMode",
                  fpgaLanOutputToRcvEnumToString(m_mode.load()), fpgaLanOutputToRcvEnumToString(mode));
    m_mode.store(mode);
}

void CFpgaLanOutputThread::setDelayToAutoDetectTimer() {
    std::lock_guard<std::mutex> lock(m_timerIdMutex);
    if (m_autoDetectTimerId != 0) {
        spdlog::debug("{}/{} restartTimer", m_name, "setDelayToAutoDetectTimer");
        restartTimer(m_autoDetectTimerId, kAutoDetectDelayMs);
    } else {
        spdlog::debug("{}/{} startTimer", m_name, "setDelayToAutoDetectTimer");
        m_autoDetectTimerId = startTimer(kAutoDetectDelayMs);
    }
}

void CFpgaLanOutputThread::timerEvent(int32_t timerId) {
    {
        std::lock_guard<std::mutex> lock(m_timerIdMutex);
        if (timerId == m_autoDetectTimerId) {
            spdlog::debug("{}/{} CC TIME OUT: enter auto detect mode", m_name, "timerEvent");
            stopTimer(timerId);
        }
    }
    setOthToRcvMode(OTH_AUTODETECT_RCV);
}

void CFpgaLanOutputThread::waitFrameSent(uint64_t frameKey, int32_t waitMs, int32_t limit) {
    int32_t tries = 0;
    while (true) {
        if (waitMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        }
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            for (const auto& w : m_currentWrappers) {
                found = found || (w && w->frameKey == frameKey);
            }
        }
        spdlog::info("CFpgaLanOutputThread::waitFrameSent {} {}", !found, frameKey);
        if (tries >= limit) {
            return;
        }
        if (!found) {
            return;
        }
        ++tries;
    }
}

std::shared_ptr<COutputBaseFrame> CFpgaLanOutputThread::getCpFrame() {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    auto empty = [this] {
        for (const auto& [key, slots] : m_pending) {
            for (const auto& [slot, list] : slots) {
                if (!list.empty()) {
                    return false;
                }
            }
        }
        return true;
    };
    while (empty() && threadIsRunning()) {
        m_queueCv.wait_for(lock, kStopPoll);
    }
    if (empty()) {
        m_pending.clear();
        return nullptr;
    }
    filterCPTypeFrame();
    return selectFrame();
}

void CFpgaLanOutputThread::filterCPTypeFrame() {
    std::lock_guard<std::mutex> lock(m_cpTypeMutex);
    for (auto& [type, list] : m_cpTypeFrames) {
        if (list.size() > 1 && list.front()->getCpFrame() && list.front()->getCpFrame()->IsFilterType()) {
            list.front()->getCpFrame()->FitledWay(list, m_pending);
        }
    }
}

std::shared_ptr<COutputBaseFrame> CFpgaLanOutputThread::selectFrame() {
    // A transfer that reports progress goes alone, so its share of the whole is known.
    for (auto& [key, slots] : m_pending) {
        for (auto& [slot, list] : slots) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if ((*it)->IsNeedCalProgress()) {
                    SlotFrameMap single;
                    single[key][slot].push_back(*it);
                    list.erase(it);
                    return std::make_shared<COutputParallelFrame>(single);
                }
            }
        }
    }
    auto frame = std::make_shared<COutputParallelFrame>(m_pending);
    m_pending.clear();
    return frame->getFrameWrappers().empty() ? nullptr : frame;
}

void CFpgaLanOutputThread::ThreadRun() {
    try {
        auto frame = getCpFrame();
        if (frame && frame->isValid()) {
            auto wrappers = frame->getFrameWrappers();
            {
                std::lock_guard<std::mutex> lock(m_queueMutex);
                m_currentWrappers = wrappers;
            }
            m_framesInTransfer = wrappers.size();
            m_currentTransfer = frame;
            frame->send(this);
            m_framesSent = 0;
            m_framesInTransfer = 0;
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_currentWrappers.clear();
        }
    } catch (const std::exception& e) {
        spdlog::error("{}: sending threw: {}", m_name, e.what());
    }
    if (m_passPauseUs != 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(m_passPauseUs));
    }
}

void CFpgaLanOutputThread::onThreadExit() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_pending.clear();
    m_outputState.store(kStateStopped);
}

void CFpgaLanOutputThread::addTimeStamp(const std::shared_ptr<SFrameWrapper>& w) {
    auto rec = std::make_shared<_tagSLastFrameSendTime>();
    rec->slot = w->slot;
    rec->boardType = w->boardType;
    rec->unsharedBandwithChipIdx = w->unsharedBandwithChipIdx;
    rec->time = now();
    rec->interval = w->interval;
    m_sendTimes[{w->boardType, w->unsharedBandwithChipIdx}].push_back(rec);
}

bool CFpgaLanOutputThread::isTimeToSend(COutputBaseFrame* frame) {
    const auto key = std::make_pair(frame->boardType(), frame->unsharedBandwithChipIdx());
    auto& records = m_sendTimes[key];
    if (records.empty()) {
        if (auto w = frame->getFrameWrapper()) {
            addTimeStamp(w);
        }
    }
    std::vector<std::shared_ptr<_tagSLastFrameSendTime>> copy(records.begin(), records.end());
    std::sort(copy.begin(), copy.end(), &_tagSLastFrameSendTime::spValueCmp);
    const uint64_t t = now();
    const uint64_t prev =
        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(frame->previousInterval())));
    auto busy = [&](const std::shared_ptr<_tagSLastFrameSendTime>& r) {
        return t < r->time + r->interval.getValue() + prev;
    };
    if (copy.empty()) {
        return true;
    }
    if (frame->slot() == kEverySlot) {
        return !busy(copy.front());
    }
    for (const auto& r : copy) {
        if ((r->slot == frame->slot() || r->slot == kEverySlot) && busy(r)) {
            return false;
        }
    }
    return true;
}

void CFpgaLanOutputThread::updateSentTimes(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers) {
    for (const auto& w : wrappers) {
        if (!w) {
            continue;
        }
        if (w->slot == kEverySlot) {
            // A frame for every slot keeps every destination of the video boards busy.
            for (auto& [key, records] : m_sendTimes) {
                if (!isVideoBoardType(key.first)) {
                    continue;
                }
                for (auto& rec : records) {
                    rec->time = now();
                    rec->interval = w->interval;
                }
            }
            continue;
        }
        auto& list = m_sendTimes[{w->boardType, w->unsharedBandwithChipIdx}];
        auto it =
            std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<_tagSLastFrameSendTime>& r) {
                return r->boardType == w->boardType && r->slot == w->slot &&
                       r->unsharedBandwithChipIdx == w->unsharedBandwithChipIdx;
            });
        if (it != list.end()) {
            (*it)->time = now();
            (*it)->interval = w->interval;
        } else {
            addTimeStamp(w);
        }
    }
}

void CFpgaLanOutputThread::outputFrameSent(COutputBaseFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    updateSentTimes(frame->getFrameWrappers());
    {
        std::lock_guard<std::mutex> ccLock(m_ccMutex);
        auto it = std::find_if(
            ccFrames.begin(), ccFrames.end(),
            [&](const std::shared_ptr<COutputBaseFrame>& f) { return f->frameKey() == frame->frameKey(); });
        if (it != ccFrames.end()) {
            ccFrames.erase(it);
        }
        spdlog::debug("{}/{} ccFrames: {}", m_name, "outputFrameSent", ccFrames.size());
        std::lock_guard<std::mutex> cpLock(m_cpTypeMutex);
        auto typeIt = m_cpTypeFrames.find(frame->getCpFrameType());
        if (typeIt != m_cpTypeFrames.end()) {
            auto& list = typeIt->second;
            auto f = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<COutputBaseFrame>& x) {
                return x->frameKey() == frame->frameKey();
            });
            if (f != list.end()) {
                list.erase(f);
            }
            spdlog::debug("{}/{} m_cpTypeFrames: type = {}, cnt = {}", m_name, "outputFrameSent",
                          typeIt->first, list.size());
        }
    }
    outputFrameProgress(frame);
}

void CFpgaLanOutputThread::outputFrameProgress(COutputBaseFrame* frame) {
    auto transfer = m_currentTransfer;
    if (!transfer || !transfer->IsNeedCalProgress()) {
        return;
    }
    if (dynamic_cast<COutputRawFrame*>(frame) != nullptr) {
        ++m_framesSent;
    }
    if (m_framesInTransfer != 0) {
        double fraction = static_cast<double>(m_framesSent) / static_cast<double>(m_framesInTransfer);
        transfer->calProgress(static_cast<float>(fraction));
    }
}

void CFpgaLanOutputThread::send(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        spdlog::warn("CBaseOutputThread/send sfw not valid");
        return;
    }
    if (frame->isDelayFrame) {
        uint64_t us = static_cast<uint64_t>(frame->interval.getValue()) + frame->previousInterval.getValue();
        spdlog::info("sfw->isDelayFrame {}", us);
        if (us != 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
        }
        return;
    }
    CSingleton<CLibevent>::getInstance().sendData(frame);
}

CFpgaSpiOutputThread::CFpgaSpiOutputThread(const std::string& threadName) : CFpgaLanOutputThread(threadName) {
    m_passPauseUs = kSpiPassPauseUs;
}

CFpgaSpiOutputThread::~CFpgaSpiOutputThread() {
    notifyAndWaitThreadStop();
}

void CFpgaSpiOutputThread::send(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame || frame->channelType != FrameChannelType_ATF_SPI) {
        spdlog::warn("CFpgaSpiOutputThread::send sfw not valid");
        return;
    }
    if (frame->isDelayFrame) {
        int64_t ms = frame->interval.toMs().getValue() + frame->previousInterval.toMs().getValue();
        spdlog::info("CFpgaSpiOutputThread::send isDelayFrame interval{} ", ms);
        if (ms != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        return;
    }
    CSingleton<CLibevent>::getInstance().sendData(frame);
}

CArmIICOutputThread::CArmIICOutputThread(const std::string& threadName) : CFpgaLanOutputThread(threadName) {
    m_passPauseUs = kIicPassPauseUs;
}

CArmIICOutputThread::~CArmIICOutputThread() {
    notifyAndWaitThreadStop();
}

void CArmIICOutputThread::send(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame || frame->channelType != FrameChannelType_ARM_IIC7) {
        spdlog::warn("CArmIICOutputThread::send sfw not valid");
        return;
    }
    CSingleton<CLibevent>::getInstance().sendData(frame);
}
