#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform {

// Every external program runs through here as an argument vector; nothing is ever handed to a
// shell with outside text.
struct CommandOptions {
    std::chrono::milliseconds timeout{0};  // 0: wait for the end
    bool captureOutput = true;             // standard output and error into CommandResult::output
    std::string outputFile;                // when set, standard output goes to this file (0600)
    size_t maxOutput = 4 * 1024 * 1024;    // captured bytes beyond this are dropped
    // start() only: the program's standard output and error go into a pipe whose read end
    // IProcess::outputFd() gives (the process object owns it).
    bool pipeOutput = false;
    // start() only: the program leads a process group of its own, so a signal to the service's
    // group (a terminal's Ctrl-C) does not reach it.
    bool newProcessGroup = false;
    // When set, the program starts in this folder instead of the caller's.
    std::string workingDirectory;
};

struct CommandResult {
    bool started = false;   // the program could be started
    bool timedOut = false;  // it was killed after the time-out
    int exitCode = -1;      // exit status, or 128 + signal
    std::string output;
};

// A program started in the background (capture tools and the like).
class IProcess {
  public:
    virtual ~IProcess() = default;
    virtual int pid() const = 0;
    virtual bool running() = 0;
    virtual void terminate() = 0;  // SIGTERM, then SIGKILL after a grace period; reaps it
    virtual int wait() = 0;        // exit status
    // Sends one signal; false when the process is gone. The emulated process ends on SIGTERM
    // and SIGKILL as a well-behaved tool would.
    virtual bool sendSignal(int signal);
    // Read end of the output pipe (CommandOptions::pipeOutput), -1 without one.
    virtual int outputFd() const { return -1; }
};

class ICommandRunner {
  public:
    virtual ~ICommandRunner() = default;
    virtual CommandResult run(const std::vector<std::string>& argv, const CommandOptions& options = {}) = 0;
    virtual std::unique_ptr<IProcess> start(const std::vector<std::string>& argv,
                                            const CommandOptions& options = {}) = 0;
};

class RealCommandRunner : public ICommandRunner {
  public:
    CommandResult run(const std::vector<std::string>& argv, const CommandOptions& options = {}) override;
    std::unique_ptr<IProcess> start(const std::vector<std::string>& argv,
                                    const CommandOptions& options = {}) override;
};

// Records every argument vector and mimics the tool's effect instead of touching the host.
// Tools in the pass-through set (harmless readers like "file" or "tar") run for real. Each vector
// is also appended as one JSON array per line to "<root>/emulated/commands.log", so what a program
// started from outside ran can be checked.
class EmulatedCommandRunner : public ICommandRunner {
  public:
    using Handler = std::function<CommandResult(const std::vector<std::string>& argv)>;

    EmulatedCommandRunner();
    CommandResult run(const std::vector<std::string>& argv, const CommandOptions& options = {}) override;
    std::unique_ptr<IProcess> start(const std::vector<std::string>& argv,
                                    const CommandOptions& options = {}) override;

    // Mimic of one tool, by its program name (the last path element of argv[0]). For start() with
    // pipeOutput the handler's output is what the process writes into its pipe before it falls
    // silent (the pipe stays open until the process ends).
    void setHandler(const std::string& tool, Handler handler);
    void setPassThrough(const std::string& tool, bool passThrough);

    std::vector<std::vector<std::string>> records() const;
    void clearRecords();

  private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_records;
    std::map<std::string, Handler> m_handlers;
    std::set<std::string> m_passThrough;
    RealCommandRunner m_real;
};

// The process-wide runner: the emulated one when the platform is emulated.
ICommandRunner& commandRunner();
void setCommandRunner(ICommandRunner* runner);   // nullptr restores the default
EmulatedCommandRunner& emulatedCommandRunner();  // the default emulated instance

// Program name of an argument vector ("/system/bin/setprop" -> "setprop").
std::string programName(const std::vector<std::string>& argv);

}  // namespace platform
