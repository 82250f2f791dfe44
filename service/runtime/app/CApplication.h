#pragma once

// Home of the service's start-up and shut-down.
class CApplication {
  public:
    ~CApplication() {}
    // Opens the three named loggers.
    int init(int& argc, char** argv);
    int run() { return 0; }
    void unInit() {}
};

extern CApplication theApp;

// Start gate: waits (10 s steps) until no other process holds "/tmp/my_program.lock", then keeps
// the lock for the life of the process, so that a second copy of the service waits instead of
// writing the same parameter files. Returns at once when the file cannot be opened.
void lockProgramFileWait();
// Lets go of the lock the gate keeps (the process's end does the same; tests pass the gate again).
void releaseProgramFileLock();

// The start gate's lock file and retry period.
constexpr const char* kProgramLockFile = "/tmp/my_program.lock";
constexpr int kProgramLockRetrySeconds = 10;
