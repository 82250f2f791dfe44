#pragma once

#include "core/loop/CLibevent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "runtime/common/AliveGuard.h"
#include "runtime/messager/SelfMessager.h"
#include "runtime/thread/IBaseThread.h"

struct tagSTcpClientContext;

// Collects pushes, gives each batch an update index, closes it with an end marker and copies
// every frame to each TCP host client whose push switch is on.
class CActiveUploadDataThread : public IBaseThread {
  public:
    static constexpr auto kCyclePause = std::chrono::milliseconds(5);
    // With no client to push to, the thread waits this long (or until a client switches pushes
    // on) before it looks again.
    static constexpr auto kNoClientWait = std::chrono::seconds(1);
    static constexpr auto kSlowCycle = std::chrono::milliseconds(99);
    // Pushes waiting for a client are bounded; the oldest go first when it is reached.
    static constexpr size_t kMaxPending = 4096;
    static constexpr uint32_t kUpdateIndexModulo = 65535;

    CActiveUploadDataThread();
    ~CActiveUploadDataThread() override;

    void addSharedPtrPushObjAndActive(const std::vector<std::shared_ptr<IDataToHost>>& pushes,
                                      EUploadMethod method);
    // One send cycle; false when no client wants pushes (nothing was taken from the queue).
    bool fillFrameAndSend();
    void send(const std::vector<CLibevent::SUploadClient>& clients,
              const std::list<std::shared_ptr<SFrameWrapper>>& frames);

    size_t pendingCount();
    // A copy of the pushes waiting to be sent.
    std::vector<std::shared_ptr<IDataToHost>> pendingPushes();
    uint16_t getUpdateIndex() const { return m_updateIdx; }

    // The running instance, if any.
    static CActiveUploadDataThread* current();
    // Builds and starts the process's instance unless one already exists.
    static void ensureRunning();
    // Stops and frees the instance ensureRunning built (end of the main loop).
    static void stopOwned();
    // A client switched pushes on: a waiting thread looks again at once.
    static void clientsChanged();

    // Pushes the blocks a plugged or changed board invalidates.
    void onBoardHotPlug(const Message::tagSBoardHotPlug& message);
    // The back board's video information changed: its genlock record (0066) is pushed, unless the
    // board is a net-port or fibre output board.
    void setBoardVideoInfo(const std::pair<uint16_t, ESubBoardID>& board);

  protected:
    void ThreadRun() override;

  private:
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::mutex m_sendMutex;
    std::vector<std::shared_ptr<IDataToHost>> m_pending;
    uint16_t m_updateIdx = 0;
    bool m_clientsChanged = false;
    bool m_warnedNoClient = false;
    std::shared_ptr<AliveGuard<CActiveUploadDataThread>> m_alive =
        std::make_shared<AliveGuard<CActiveUploadDataThread>>();
    SMsgObj<Message::tagSBoardHotPlug> m_hotPlugSub;
};
