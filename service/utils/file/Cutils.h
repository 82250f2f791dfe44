#pragma once

#include <string>

// Finds, stops, starts and kills other programs of the device; every tool runs as an argument
// vector through the platform's command runner.
class Cutils {
  public:
    static bool isGzip(const std::string& path);
    // First process id whose program name is exactly `name`; -1 when none.
    static int findProgramPid(const std::string& name);
    // SIGKILL to the first process named exactly `name`; false when none runs.
    static bool killPorcess(const std::string& name);
    static bool stopProcess(const std::string& service);
    static bool startProcess(const std::string& service);
};
