#pragma once

#include <string>

// Scheduling and naming of the calling thread.
class CMiscUtils {
  public:
    // Switches the calling thread to the real-time FIFO policy with the given priority.
    static void setThreadPriority(int priority);
    // Names the calling thread after the first 15 characters of the text.
    static void setThreadName(const std::string& name);
};
