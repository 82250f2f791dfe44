#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "runtime/thread/IBaseThread.h"

class COutputBaseFrame;

// Hand-over point between the byte channels and the frame handlers: every received frame is
// queued here and handled, one at a time, on this thread; every outgoing frame passes through
// setOutputFrame to the output manager.
class CDataManager : public IBaseThread {
  public:
    // A stop request is seen within this time even when no frame arrives.
    static constexpr std::chrono::milliseconds kStopPoll{50};

    CDataManager();
    ~CDataManager() override;

    void setInputFrame(const std::shared_ptr<SFrameWrapper>& frame);
    void setOutputFrame(const std::shared_ptr<SFrameWrapper>& frame);
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame);
    // Microseconds since the data manager was built (steady clock).
    uint64_t getTimeStamp() const;

    // Runs a task on this thread, in order with the frames (state that only this thread changes).
    void post(std::function<void()> task);

    // Handles every frame queued so far on the calling thread (tests without the thread).
    void processPending();

  protected:
    void ThreadRun() override;

  private:
    void dispatch(std::vector<std::shared_ptr<SFrameWrapper>>& frames, bool stopAware);

    void runTasks(std::vector<std::function<void()>>& tasks);

    std::vector<std::shared_ptr<SFrameWrapper>> m_input;
    std::vector<std::function<void()>> m_tasks;
    std::mutex m_inputMutex;
    std::condition_variable m_inputCv;
    std::mutex m_outputMutex;
    std::chrono::steady_clock::time_point m_start;
};
