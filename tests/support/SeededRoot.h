#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "support/RunningService.h"
#include "support/TempDeviceRoot.h"

namespace servicetest {

// Lays the device root out as the README's run command does (the default chassis, its GPIO
// identity, tables).
inline void seedDefaultChassis(TempDeviceRoot& root) {
    std::string script = sourceDir() + "/scripts/seed-devroot.sh";
    std::string path = root.path();
    char* argv[] = {const_cast<char*>("bash"), script.data(), path.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace servicetest
