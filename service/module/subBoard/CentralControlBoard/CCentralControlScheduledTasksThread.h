#pragma once

#include "runtime/thread/IBaseThread.h"

// The central-control board's timed-task thread. The thread manager builds and starts the one
// instance at start-up; until the board's timed commands are part of the service it has no task
// and only waits for its stop.
class CCentralControlScheduledTasksThread : public IBaseThread {
  public:
    CCentralControlScheduledTasksThread();
    ~CCentralControlScheduledTasksThread() override;

  protected:
    void ThreadRun() override;
};
