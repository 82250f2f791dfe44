#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "support/RunningService.h"

extern char** environ;

// Starts one of the tools (logharvest, qrdprocessortools) as its own process with extra
// environment entries; standard output and error go to `consoleFile`. SIGTERM ends it.
class RunningTool {
  public:
    RunningTool(const std::string& program, const std::vector<std::string>& extraEnv,
                const std::string& consoleFile, const std::string& errorFile = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry(*e);
            bool own = false;
            for (const auto& extra : extraEnv) {
                auto name = extra.substr(0, extra.find('=') + 1);
                own = own || entry.rfind(name, 0) == 0;
            }
            if (!own) {
                env.push_back(std::move(entry));
            }
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, consoleFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errorFile.empty()) {
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        started = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningTool() { stop(); }
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // Its exit status after SIGTERM (-1 when it ended by a signal or had to be killed).
    int stop() {
        if (!started) {
            return exitStatus;
        }
        started = false;
        exitStatus = servicetest::stopChild(pid, SIGTERM);
        return exitStatus;
    }

    // Puts a copy of a built program at `path` (for tools that look for their files beside their
    // own). The copy is written under another name and renamed over `path`, never written into a
    // file that was run: the kernel keeps a program's file closed to writers until the last hold on
    // the process's memory goes, which can come after the process was reaped (a reader of its /proc
    // files), and writing then fails with "Text file busy".
    static bool placeProgram(const std::string& built, const std::string& path) {
        std::string image;
        return platform::readWholeFile(built, image) && platform::writeFileAtomic(path, image, 0755);
    }

    // Polls `condition` (a state the tool reaches, never a time) for a generous while.
    static bool eventually(const std::function<bool()>& condition) {
        for (int i = 0; i < 1200; ++i) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

    pid_t pid = 0;
    bool started = false;
    int exitStatus = -1;
};
