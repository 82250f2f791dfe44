#pragma once

#include <fstream>
#include <memory>
#include <mutex>

#include "platform/CommandRunner.h"
#include "runtime/thread/IBaseThread.h"

// Copies the kernel's messages ("dmesg -w") from a pipe into "/data/local/dmesg.txt" (0600)
// while service staff have it switched on through the debug configuration.
class CCaptureDMessageThread : public IBaseThread {
  public:
    static constexpr const char* kOutputFile = "/data/local/dmesg.txt";
    static constexpr size_t kChunk = 255;
    static constexpr int kWaitMs = 1000;

    CCaptureDMessageThread();
    ~CCaptureDMessageThread() override;

    void closePipe();
    void stopThread();
    bool threadIsPaused() const { return !threadIsRunning(); }

  protected:
    void preRun() override;
    void ThreadRun() override;

  private:
    void idleWait();

    std::ofstream m_outFile;
    std::unique_ptr<int> m_fd;
    std::unique_ptr<platform::IProcess> m_process;
    std::mutex m_pipeMutex;
};
