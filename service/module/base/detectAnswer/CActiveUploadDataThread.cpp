#include "module/base/detectAnswer/CActiveUploadDataThread.h"

#include <algorithm>
#include <thread>
#include <typeinfo>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/loop/CLibevent.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "module/base/simulator/deviceDataAnswers.h"
#include "module/dualMachine/CDetect01b0.h"
#include "module/og/CDetectOutputGroupBlocks.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

namespace {
const SMsgObjPriority kHotPlugPriority{255, 255};
std::mutex g_currentMutex;
// Every instance alive, newest last: the newest is the one pushes go to, and when it goes the one
// before it takes over again, so a short-lived instance never leaves a stale pointer behind.
std::vector<CActiveUploadDataThread*> g_instances;
std::unique_ptr<CActiveUploadDataThread> g_owned;
}  // namespace

CActiveUploadDataThread::CActiveUploadDataThread() : IBaseThread("CActiveUploadDataThread") {
    {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        g_instances.push_back(this);
    }
    m_alive->self = this;
    // After every other subscriber: the board models have taken the change in by then.
    m_hotPlugSub = SMsgObj<Message::tagSBoardHotPlug>(
        kHotPlugPriority, this, [alive = m_alive](Message::tagSBoardHotPlug& m) {
            AliveGuard<CActiveUploadDataThread>::ifAlive(
                alive, [&m](CActiveUploadDataThread& t) { t.onBoardHotPlug(m); });
        });
    SelfMessager::subcribeObj<Message::tagSBoardHotPlug>(Message::BOARD_HOT_PLUG_MSG, m_hotPlugSub);
}

CActiveUploadDataThread::~CActiveUploadDataThread() {
    SelfMessager::unSubscribe<Message::tagSBoardHotPlug>(Message::BOARD_HOT_PLUG_MSG, m_hotPlugSub);
    m_alive->clear();
    {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        g_instances.erase(std::remove(g_instances.begin(), g_instances.end(), this), g_instances.end());
    }
    m_queueCv.notify_all();
    notifyAndWaitThreadStop();
    spdlog::info("CActiveUploadDataThread thread destroyed");
}

CActiveUploadDataThread* CActiveUploadDataThread::current() {
    std::lock_guard<std::mutex> lock(g_currentMutex);
    return g_instances.empty() ? nullptr : g_instances.back();
}

void CActiveUploadDataThread::ensureRunning() {
    CActiveUploadDataThread* existing = current();
    if (existing != nullptr) {
        if (!existing->threadIsRunning()) {
            existing->startThread();
        }
        return;
    }
    g_owned = std::make_unique<CActiveUploadDataThread>();
    g_owned->startThread();
}

void CActiveUploadDataThread::stopOwned() {
    g_owned.reset();
}

void CActiveUploadDataThread::clientsChanged() {
    CActiveUploadDataThread* t = current();
    if (t == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(t->m_queueMutex);
        t->m_clientsChanged = true;
    }
    t->m_queueCv.notify_all();
}

std::vector<std::shared_ptr<IDataToHost>> CActiveUploadDataThread::pendingPushes() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_pending;
}

size_t CActiveUploadDataThread::pendingCount() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_pending.size();
}

void CActiveUploadDataThread::addSharedPtrPushObjAndActive(
    const std::vector<std::shared_ptr<IDataToHost>>& pushes, EUploadMethod method) {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        bool wasEmpty = m_pending.empty();
        for (const auto& p : pushes) {
            if (p) {
                m_pending.push_back(p);
            }
        }
        if (m_pending.size() > kMaxPending) {
            size_t drop = m_pending.size() - kMaxPending;
            spdlog::warn("CActiveUploadDataThread: no host takes pushes; {} oldest dropped", drop);
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(drop));
        }
        if (method == UM_Queued) {
            if (wasEmpty) {
                m_queueCv.notify_one();
            }
            return;
        }
    }
    fillFrameAndSend();
}

void CActiveUploadDataThread::ThreadRun() {
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        while (m_pending.empty() && threadIsRunning()) {
            m_queueCv.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
    if (!threadIsRunning()) {
        return;
    }
    try {
        if (!fillFrameAndSend()) {
            // Nobody to push to: wait for a client instead of polling.
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueCv.wait_for(lock, kNoClientWait,
                               [this] { return m_clientsChanged || !threadIsRunning(); });
            m_clientsChanged = false;
            return;
        }
    } catch (const std::exception& e) {
        spdlog::error("CActiveUploadDataThread: send cycle threw: {}", e.what());
    }
    std::this_thread::sleep_for(kCyclePause);
}

bool CActiveUploadDataThread::fillFrameAndSend() {
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    const auto clients = CSingleton<CLibevent>::getInstance().getUploadDataTcpClientContexts();
    if (clients.empty()) {
        if (!m_warnedNoClient) {
            spdlog::warn("tcpClients.empty()={}", true);
            m_warnedNoClient = true;
        }
        return false;
    }
    m_warnedNoClient = false;
    auto start = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<IDataToHost>> pushes;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        pushes.swap(m_pending);
    }
    // Consecutive pushes of one command (same source and command identifier) make one batch.
    std::vector<std::vector<std::shared_ptr<IDataToHost>>> batches;
    for (const auto& p : pushes) {
        if (batches.empty() ||
            batches.back().back()->getInterface().getSource() != p->getInterface().getSource() ||
            batches.back().back()->getCmdId() != p->getCmdId()) {
            batches.emplace_back();
        }
        batches.back().push_back(p);
    }
    if (batches.size() > 1) {
        spdlog::warn("CActiveUploadDataThread::fillFrameAndSend exit diffTcpSrc {}", batches.size());
    }
    for (auto& batch : batches) {
        std::list<std::shared_ptr<SFrameWrapper>> frames;
        for (auto& p : batch) {
            p->setUpdateIdx(m_updateIdx);
            frames.splice(frames.end(), p->fillFrame(false));
        }
        CDetectAnswerLast last;
        last.setUpdateIdx(m_updateIdx);
        last.setCmdIDAndInterface(batch.back()->getCmdId(), batch.back()->getInterface());
        frames.splice(frames.end(), last.fillFrame(true));
        send(clients, frames);
        m_updateIdx = static_cast<uint16_t>((m_updateIdx + 1u) % kUpdateIndexModulo);
        spdlog::debug("{}: send frame cnt={}", "fillFrameAndSend", frames.size());
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (ms > kSlowCycle) {
        spdlog::warn("fillFrameAndSend, time={} ms", ms.count());
    }
    return true;
}

void CActiveUploadDataThread::send(const std::vector<CLibevent::SUploadClient>& clients,
                                   const std::list<std::shared_ptr<SFrameWrapper>>& frames) {
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    for (const auto& frame : frames) {
        for (const auto& client : clients) {
            auto copy = std::make_shared<SFrameWrapper>();
            copy->assign(frame->data.get(), frame->bufferSize);
            copy->channelType = FrameChannelType_HTA_LAN;
            copy->interface.fd = 0;
            copy->interface.bev = client.bev;
            copy->interface.connection = client.serial;
            copy->tag = "send";
            if (dm != nullptr) {
                dm->setOutputFrame(copy);
            }
        }
    }
}

void CActiveUploadDataThread::onBoardHotPlug(const Message::tagSBoardHotPlug& message) {
    const auto boards = message.boards;
    spdlog::info("who {} m_BoardHotPlugCallback", typeid(*this).name());
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* ogManager = device != nullptr ? device->outputGroups() : nullptr;
    const auto groups = ogManager != nullptr ? ogManager->getVectorOutputGroup()
                                             : std::vector<std::shared_ptr<COutputGroup>>{};
    auto pushLayers = [&] {
        for (const auto& group : groups) {
            auto push = std::make_shared<CUpload0036>();
            push->setOutputGroups({group->getOutputGroupIdx()});
            addSharedPtrPushObjAndActive({push}, UM_Queued);
        }
        spdlog::info("CActiveUploadDataThread setProtocolBlocks AHT_OGLayerInfo");
    };
    for (const auto& [key, change] : boards) {
        const SubBoardChangeFlags& flags = change.flags;
        const auto has = [&flags](ESubBoardChangeFlag f) { return flags.count(f) != 0; };
        const bool started = has(ESubBoardChangeFlag_Started);
        const bool pulled = has(ESubBoardChangeFlag_PullOut);
        if (change.boardSet == EBoardSET_Output && started) {
            for (const auto& group : groups) {
                spdlog::info("CActiveUploadDataThread setProtocolBlocks AHT_OGOutputPortPos");
                auto push = std::make_shared<CUpload0035>();
                push->setOutputPortAreas(group->getOutputGroupIdx());
                addSharedPtrPushObjAndActive({push}, UM_Queued);
            }
        }
        if (started || pulled) {
            if (change.boardSet == EBoardSET_Input) {
                pushLayers();
            } else if (change.boardSet == EBoardSET_BackBoard) {
                spdlog::debug("EBackBoard ");
                addSharedPtrPushObjAndActive({std::make_shared<CUpload01b0>()}, UM_Queued);
            }
        }
        if (has(VIDEO_INFO)) {
            setBoardVideoInfo({key.slot, key.boardType});
            if (key.boardType == ESubBoardID_BackBoard) {
                addSharedPtrPushObjAndActive({std::make_shared<CUpload0066>()}, UM_Queued);
            }
            if (change.boardSet == EBoardSET_Input) {
                pushLayers();
            }
        }
    }
}

void CActiveUploadDataThread::setBoardVideoInfo(const std::pair<uint16_t, ESubBoardID>& board) {
    if (dynamic_cast<CNetportOrFiberBoardSimulator*>(
            subBoardDirectory::find(board.first, board.second, true)) == nullptr) {
        CBackBoardSimulator* back = subBoardDirectory::first<CBackBoardSimulator*>(true);
        if (back != nullptr && back->GetSlot() == board.first && back->GetBoardType() == board.second) {
            addSharedPtrPushObjAndActive({std::make_shared<CUpload0066>()}, UM_Queued);
        }
    }
    spdlog::info("{}", "setBoardVideoInfo");
}
