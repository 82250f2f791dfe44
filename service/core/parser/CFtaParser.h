#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/parser/CAbstractParser.h"

// Parser of the frames from the FPGA, with a watchdog on the stream that arrives over the raw
// network link: once frames have started, the time-out handler runs one interval after the last
// one and every interval after that until frames arrive again.
class CFtaParser : public CAbstractParser {
  public:
    static constexpr std::chrono::milliseconds kTick{200};

    static CFtaParser* getInstance();
    // The instance is a function-local static that may already be gone when the data manager is
    // destroyed; its timer ends with the raw link (stopTimeOutTimer) or with the instance.
    static void releaseInstance() {}

    ~CFtaParser() override;
    void setInputFrame(std::shared_ptr<SFrameWrapper> frame) override {
        CAbstractParser::setInputFrame(std::move(frame));
    }

    // Starts the time-out timer, or restarts it when it exists.
    void startTimeOutTimer(uint32_t intervalMs);
    // Ends the timer and its thread (the raw link has closed); a later start makes a new one. The
    // thread waits on the injectable clock, so it must not outlive the link whose clock it uses.
    void stopTimeOutTimer();
    // What runs when the time-out fires (the device model publishes its message from here).
    void setTimeOutHandler(std::function<void()> handler);

  private:
    void timerLoop();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    bool m_stop = false;
    bool m_armed = false;
    std::chrono::milliseconds m_interval{0};
    std::chrono::steady_clock::time_point m_deadline{};
    std::function<void()> m_handler;
};
