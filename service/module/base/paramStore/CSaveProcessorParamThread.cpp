#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"

#include <unistd.h>

#include "module/base/paramStore/CDualBackupParamStore.h"
#include "module/base/paramStore/IBaseStoreParam.h"
#include "platform/Clock.h"
#include "runtime/log/CLog.h"

namespace {

std::mutex g_gateMutex;
std::function<bool()> g_paramReadyGate;

}  // namespace

CSaveProcessorParamThread::CSaveProcessorParamThread() : IBaseThread(kThreadName) {
    setSaveParamSink(this);
}

CSaveProcessorParamThread::~CSaveProcessorParamThread() {
    setSaveParamSink(nullptr);
    notifyAndWaitThreadStop();
}

void CSaveProcessorParamThread::setParamReadyGate(std::function<bool()> gate) {
    std::lock_guard<std::mutex> lock(g_gateMutex);
    g_paramReadyGate = std::move(gate);
}

bool CSaveProcessorParamThread::paramReady() {
    // Asked under the lock, so the owner of the gate cannot go (it clears the gate first) while a
    // call is under way. The gate only reads a flag.
    std::lock_guard<std::mutex> lock(g_gateMutex);
    return g_paramReadyGate && g_paramReadyGate();
}

void CSaveProcessorParamThread::setParamItemNew(const SStoreParamItem& item) {
    {
        std::lock_guard<std::mutex> lock(m_paramItemMutex);
        m_paramItem.m_params.insert(item.m_params.begin(), item.m_params.end());
        m_paramItem.m_sharedParams.insert(item.m_sharedParams.begin(), item.m_sharedParams.end());
        m_paramItem.m_params.erase(nullptr);
        m_paramItem.m_sharedParams.erase(std::shared_ptr<IBaseStoreParam>());
        // The latest request decides whether the pending batch is urgent.
        m_bSaveParamImmediately = item.m_bImmediately;
        noteDeferredLocked();
        m_bNewParamItem = true;
        m_paramItemCond.notify_all();
        spdlog::info("CSaveProcessorParamThread::setParamItemNew done!! ");
    }
}

void CSaveProcessorParamThread::setParamItemNew(const std::list<IBaseStoreParam*>& params, bool immediately) {
    std::lock_guard<std::mutex> lock(m_paramItemMutex);
    for (auto* p : params) {
        if (p) {
            m_paramItem.m_params.insert(p);
        }
    }
    m_bSaveParamImmediately = immediately;
    noteDeferredLocked();
    m_bNewParamItem = true;
    m_paramItemCond.notify_all();
}

void CSaveProcessorParamThread::noteDeferredLocked() {
    if (!m_deferredPending) {
        m_deferredPending = true;
        m_deferredSince = platform::clock().now();
    }
}

void CSaveProcessorParamThread::saveSubBoardParam(uint16_t slot, uint8_t boardType) {
    // Only a ready card's parameters are written: a card still starting or carrying error codes
    // holds defaults that must not replace its stored file.
    CSubBoardSimulator* board = subBoardDirectory::find(slot, static_cast<ESubBoardID>(boardType), true);
    if (board == nullptr || !board->isReady()) {
        return;
    }
    setParamItemNew(std::list<IBaseStoreParam*>{board}, false);
}

bool CSaveProcessorParamThread::startToSave() {
    if (!paramReady()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_paramItemMutex);
    return !m_paramItem.empty();
}

std::set<std::shared_ptr<IBaseStoreParam>> CSaveProcessorParamThread::getSaveParamItemsSharedPtr() {
    std::lock_guard<std::mutex> lock(m_paramItemMutex);
    return m_paramItem.m_sharedParams;
}

void CSaveProcessorParamThread::ThreadRun() {
    bool arrived = false;
    bool immediately = false;
    bool overdue = false;
    {
        std::unique_lock<std::mutex> lock(m_paramItemMutex);
        platform::clock().waitFor(m_paramItemCond, lock, kQuietPeriod,
                                  [this] { return m_bNewParamItem.load() || !threadIsRunning(); });
        arrived = m_bNewParamItem.load();
        immediately = m_bSaveParamImmediately.load();
        overdue = m_deferredPending && platform::clock().now() - m_deferredSince >= kMaxDeferral;
        // Cleared before writing, so a request that comes in during the write is seen by the
        // next cycle (an urgent one is then written at once, not after a quiet second).
        m_bNewParamItem = false;
        m_bSaveParamImmediately = false;
    }
    if (!threadIsRunning()) {
        return;
    }
    if (arrived) {
        if ((immediately || overdue) && startToSave()) {
            saveParam();
            spdlog::info("CSaveProcessorParamThread::saveProcessorParam savePath: m_bSaveParamImmediately");
        }
    } else if (startToSave()) {
        saveParam();
        spdlog::info("CSaveProcessorParamThread::saveProcessorParam savePath: not m_bSaveParamImmediately");
    }
    ++m_cycles;
}

void CSaveProcessorParamThread::onThreadExit() {
    // Changes made after the parameters were ready are written, not dropped, when the service
    // stops.
    if (startToSave()) {
        spdlog::info("CSaveProcessorParamThread writes pending parameters before stopping");
        saveParam();
    }
}

bool CSaveProcessorParamThread::writeOne(IBaseStoreParam* param,
                                         const std::shared_ptr<IBaseStoreParam>& shared) {
    std::string saved;
    try {
        saved = CDualBackupParamStore(param).saveParam();
    } catch (const std::exception& e) {
        spdlog::error("CSaveProcessorParamThread save of {} threw {}", param->className(), e.what());
    }
    if (!saved.empty()) {
        m_failedOnce.erase(param);
        return true;
    }
    if (m_failedOnce.insert(param).second) {
        spdlog::warn("CSaveProcessorParamThread save of {} failed, queued once more", param->className());
        std::lock_guard<std::mutex> lock(m_paramItemMutex);
        if (shared) {
            m_paramItem.m_sharedParams.insert(shared);
        } else {
            m_paramItem.m_params.insert(param);
        }
    } else {
        m_failedOnce.erase(param);
        spdlog::error("CSaveProcessorParamThread save of {} failed again, given up", param->className());
    }
    return false;
}

void CSaveProcessorParamThread::saveParam() {
    const auto start = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> saveLock(m_saveParamMutex);
    spdlog::info("CSaveProcessorParamThread::saveParamNew");

    std::set<IBaseStoreParam*> plain;
    {
        std::lock_guard<std::mutex> lock(m_paramItemMutex);
        plain.swap(m_paramItem.m_params);
        m_deferredPending = false;
    }
    std::string names;
    for (auto* param : plain) {
        names += "saveName " + param->className() + " ";
        writeOne(param, nullptr);
    }

    std::set<std::shared_ptr<IBaseStoreParam>> shared;
    {
        std::lock_guard<std::mutex> lock(m_paramItemMutex);
        shared.swap(m_paramItem.m_sharedParams);
    }
    for (const auto& param : shared) {
        names += "saveName2 " + param->className() + " ";
        if (plain.count(param.get()) != 0 || !param->m_bStoreEnabled.load()) {
            continue;
        }
        writeOne(param.get(), param);
    }
    ::sync();
    const auto cost =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    spdlog::info("CSaveProcessorParamThread::saveParam end cost {}ms {}", cost, names);
}
