#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/Clock.h"

// Installs a manual clock for the test's lifetime; create it before any link, so that it outlives
// the threads that wait on it.
struct ManualClockScope {
    ManualClockScope() { platform::setClock(&clock); }
    ~ManualClockScope() { platform::setClock(nullptr); }

    // Moves the clock in steps. Before each step it lets the link threads settle into their waits
    // (up to `threads` of them), so a loaded machine cannot make a thread miss a deadline.
    // Stops early when `done` holds.
    void step(std::chrono::milliseconds total, std::chrono::milliseconds each, int threads,
              const std::function<bool()>& done = {}) {
        for (std::chrono::milliseconds moved{0}; moved < total; moved += each) {
            if (done && done()) {
                return;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (clock.blockedSleepers() < threads && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            clock.advance(each);
        }
    }

    platform::ManualClock clock;
};
