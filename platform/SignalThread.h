#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/StopEvent.h"

namespace platform {

// Signals taken on a thread of their own instead of in signal context, one at a time in arrival
// order. block() must run before the process starts any other thread, so that no other thread
// takes the signals instead.
class SignalThread {
  public:
    static void block(const std::vector<int>& signals);

    SignalThread() = default;
    ~SignalThread();
    SignalThread(const SignalThread&) = delete;
    SignalThread& operator=(const SignalThread&) = delete;

    // False when the signal descriptor cannot be made.
    bool start(const std::vector<int>& signals, std::function<void(int)> onSignal);
    void stop();

  private:
    void run();

    int m_signalFd = -1;
    std::unique_ptr<StopEvent> m_stop;
    std::function<void(int)> m_onSignal;
    std::thread m_thread;
};

}  // namespace platform
