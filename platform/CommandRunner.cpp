#include "platform/CommandRunner.h"

#include "platform/DeviceRoot.h"
#include "platform/EmulatedTools.h"
#include "platform/Properties.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr std::chrono::milliseconds kTerminateGrace{500};

int statusToCode(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

std::vector<char*> toArgv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const auto& a : argv) {
        out.push_back(const_cast<char*>(a.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

// Spawns argv with stdin from /dev/null and stdout/stderr to outFd (or /dev/null when -1).
pid_t spawn(const std::vector<std::string>& argv, int outFd, int closeFd, bool newProcessGroup = false,
            const std::string& workingDirectory = {}) {
    if (argv.empty()) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
        posix_spawn_file_actions_addclose(&actions, outFd);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (closeFd >= 0) {
        posix_spawn_file_actions_addclose(&actions, closeFd);
    }
    if (!workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Signals a program takes on a thread of its own are blocked in all its threads; the tools it
    // starts must not inherit that.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    posix_spawnattr_setsigmask(&attr, &unblocked);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (newProcessGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);
    auto args = toArgv(argv);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

int openOutputFile(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool reapWithin(pid_t pid, std::chrono::milliseconds limit, int& status) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return true;
        }
        if (r < 0 && errno != EINTR) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class RealProcess : public IProcess {
  public:
    explicit RealProcess(pid_t pid, int outputFd = -1) : m_pid(pid), m_outputFd(outputFd) {}
    ~RealProcess() override {
        if (!m_reaped) {
            terminate();
        }
        if (m_outputFd >= 0) {
            ::close(m_outputFd);
        }
    }
    int pid() const override { return m_pid; }
    int outputFd() const override { return m_outputFd; }
    bool sendSignal(int signal) override {
        if (!running()) {
            return false;
        }
        return ::kill(m_pid, signal) == 0;
    }
    bool running() override {
        if (m_reaped) {
            return false;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            m_status = statusToCode(status);
            return false;
        }
        return true;
    }
    void terminate() override {
        if (!running()) {
            return;
        }
        ::kill(m_pid, SIGTERM);
        int status = 0;
        if (!reapWithin(m_pid, kTerminateGrace, status)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_reaped = true;
        m_status = statusToCode(status);
    }
    int wait() override {
        if (!m_reaped) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_reaped = true;
            m_status = statusToCode(status);
        }
        return m_status;
    }

  private:
    pid_t m_pid;
    int m_outputFd;
    bool m_reaped = false;
    int m_status = -1;
};

class EmulatedProcess : public IProcess {
  public:
    EmulatedProcess(int pid, bool pipeOutput, const std::string& output) : m_pid(pid) {
        int fds[2];
        if (pipeOutput && ::pipe2(fds, O_CLOEXEC) == 0) {
            m_readFd = fds[0];
            m_writeFd = fds[1];
            // The pipe's buffer takes a small mimicked output at once.
            if (!output.empty()) {
                (void)!::write(m_writeFd, output.data(), output.size());
            }
        }
    }
    ~EmulatedProcess() override {
        end();
        if (m_readFd >= 0) {
            ::close(m_readFd);
        }
    }
    int pid() const override { return m_pid; }
    int outputFd() const override { return m_readFd; }
    bool running() override { return m_running; }
    void terminate() override { end(); }
    int wait() override {
        end();
        return 0;
    }

  private:
    void end() {
        m_running = false;
        if (m_writeFd >= 0) {
            ::close(m_writeFd);
            m_writeFd = -1;
        }
    }
    int m_pid;
    bool m_running = true;
    int m_readFd = -1;
    int m_writeFd = -1;
};

std::atomic<ICommandRunner*> g_runner{nullptr};

}  // namespace

bool IProcess::sendSignal(int signal) {
    if (!running()) {
        return false;
    }
    if (signal == SIGTERM || signal == SIGKILL) {
        terminate();
    }
    return true;
}

std::string programName(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return {};
    }
    auto pos = argv[0].rfind('/');
    return pos == std::string::npos ? argv[0] : argv[0].substr(pos + 1);
}

CommandResult RealCommandRunner::run(const std::vector<std::string>& argv, const CommandOptions& options) {
    CommandResult result;
    int pipeFds[2] = {-1, -1};
    int outFd = -1;
    if (!options.outputFile.empty()) {
        outFd = openOutputFile(options.outputFile);
        if (outFd < 0) {
            return result;
        }
    } else if (options.captureOutput) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            return result;
        }
        outFd = pipeFds[1];
    }
    pid_t pid = spawn(argv, outFd, pipeFds[0], false, options.workingDirectory);
    if (outFd >= 0) {
        ::close(outFd);
    }
    if (pid < 0) {
        if (pipeFds[0] >= 0) {
            ::close(pipeFds[0]);
        }
        return result;
    }
    result.started = true;
    auto deadline = std::chrono::steady_clock::now() + options.timeout;
    if (pipeFds[0] >= 0) {
        char buf[4096];
        while (true) {
            int waitMs = -1;
            if (options.timeout.count() > 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    result.timedOut = true;
                    break;
                }
                waitMs = static_cast<int>(left.count());
            }
            pollfd pfd{pipeFds[0], POLLIN, 0};
            int pr = ::poll(&pfd, 1, waitMs);
            if (pr < 0 && errno == EINTR) {
                continue;
            }
            if (pr == 0) {
                result.timedOut = true;
                break;
            }
            ssize_t n = ::read(pipeFds[0], buf, sizeof(buf));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            if (result.output.size() < options.maxOutput) {
                result.output.append(
                    buf, std::min<size_t>(static_cast<size_t>(n), options.maxOutput - result.output.size()));
            }
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    if (result.timedOut) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else if (options.timeout.count() > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (!reapWithin(pid, std::max(left, std::chrono::milliseconds(0)), status)) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    } else {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    result.exitCode = statusToCode(status);
    return result;
}

std::unique_ptr<IProcess> RealCommandRunner::start(const std::vector<std::string>& argv,
                                                   const CommandOptions& options) {
    int outFd = -1;
    int readFd = -1;
    if (!options.outputFile.empty()) {
        outFd = openOutputFile(options.outputFile);
        if (outFd < 0) {
            return nullptr;
        }
    } else if (options.pipeOutput) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return nullptr;
        }
        readFd = fds[0];
        outFd = fds[1];
    }
    pid_t pid = spawn(argv, outFd, readFd, options.newProcessGroup, options.workingDirectory);
    if (outFd >= 0) {
        ::close(outFd);
    }
    if (pid < 0) {
        if (readFd >= 0) {
            ::close(readFd);
        }
        return nullptr;
    }
    return std::make_unique<RealProcess>(pid, readFd);
}

EmulatedCommandRunner::EmulatedCommandRunner() {
    for (const char* tool :
         {"file", "tar", "md5sum", "unzip", "zip", "true", "false", "echo", "cat", "sleep"}) {
        m_passThrough.insert(tool);
    }
    // Property tools keep their values in the emulated property store.
    m_handlers["setprop"] = [](const std::vector<std::string>& argv) {
        CommandResult r;
        r.started = true;
        if (argv.size() >= 3 && properties().set(argv[1], argv[2])) {
            r.exitCode = 0;
        } else {
            r.exitCode = 1;
        }
        return r;
    };
    m_handlers["getprop"] = [](const std::vector<std::string>& argv) {
        CommandResult r;
        r.started = true;
        r.exitCode = 0;
        if (argv.size() >= 2) {
            r.output = properties().get(argv[1]).value_or("") + "\n";
        }
        return r;
    };
    // The emulated device runs its platform's network player, which the network settings wait
    // for; the host's own process list means nothing to the device.
    m_handlers["ps"] = [](const std::vector<std::string>&) {
        CommandResult r;
        r.started = true;
        r.exitCode = 0;
        r.output = "  PID NAME\n    1 init\n  812 com.tessaly.netplayer\n";
        return r;
    };
    addDeviceToolMimics(m_handlers);
}

CommandResult EmulatedCommandRunner::run(const std::vector<std::string>& argv,
                                         const CommandOptions& options) {
    Handler handler;
    bool passThrough = false;
    appendCommandLog(argv);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(argv);
        auto name = programName(argv);
        auto it = m_handlers.find(name);
        if (it != m_handlers.end()) {
            handler = it->second;
        }
        passThrough = m_passThrough.count(name) != 0;
    }
    if (handler) {
        return handler(argv);
    }
    if (passThrough) {
        return m_real.run(argv, options);
    }
    CommandResult r;
    r.started = true;
    r.exitCode = 0;
    return r;
}

std::unique_ptr<IProcess> EmulatedCommandRunner::start(const std::vector<std::string>& argv,
                                                       const CommandOptions& options) {
    bool passThrough = false;
    Handler handler;
    appendCommandLog(argv);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(argv);
        auto name = programName(argv);
        passThrough = m_passThrough.count(name) != 0;
        auto it = m_handlers.find(name);
        if (it != m_handlers.end()) {
            handler = it->second;
        }
    }
    if (passThrough) {
        return m_real.start(argv, options);
    }
    std::string output;
    if (handler) {
        output = handler(argv).output;
    }
    static std::atomic<int> nextPid{40000};
    return std::make_unique<EmulatedProcess>(nextPid++, options.pipeOutput, output);
}

void EmulatedCommandRunner::setHandler(const std::string& tool, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (handler) {
        m_handlers[tool] = std::move(handler);
    } else {
        m_handlers.erase(tool);
    }
}

void EmulatedCommandRunner::setPassThrough(const std::string& tool, bool passThrough) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (passThrough) {
        m_passThrough.insert(tool);
    } else {
        m_passThrough.erase(tool);
    }
}

std::vector<std::vector<std::string>> EmulatedCommandRunner::records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void EmulatedCommandRunner::clearRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

EmulatedCommandRunner& emulatedCommandRunner() {
    static EmulatedCommandRunner runner;
    return runner;
}

ICommandRunner& commandRunner() {
    ICommandRunner* r = g_runner.load();
    if (r != nullptr) {
        return *r;
    }
    if (isEmulated()) {
        return emulatedCommandRunner();
    }
    static RealCommandRunner real;
    return real;
}

void setCommandRunner(ICommandRunner* runner) {
    g_runner.store(runner);
}

}  // namespace platform
