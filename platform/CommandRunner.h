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
// Tools in the pass-through set (harmless readers like "file" or "tar") run for real.
class EmulatedCommandRunner : public ICommandRunner {
  public:
    using Handler = std::function<CommandResult(const std::vector<std::string>& argv)>;

    EmulatedCommandRunner();
    CommandResult run(const std::vector<std::string>& argv, const CommandOptions& options = {}) override;
    std::unique_ptr<IProcess> start(const std::vector<std::string>& argv,
                                    const CommandOptions& options = {}) override;

    // Mimic of one tool, by its program name (the last path element of argv[0]).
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
