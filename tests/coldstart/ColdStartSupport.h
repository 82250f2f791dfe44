#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ByteOrder.h"
#include "support/RunningService.h"

namespace coldstart {

// Lays the device root out as the README's run command does (chassis, GPIO identity, tables),
// then lets the test change the chassis description.
inline void seed(TempDeviceRoot& root, const std::function<void(nlohmann::json&)>& editChassis = {}) {
    std::string script = servicetest::sourceDir() + "/scripts/seed-devroot.sh";
    std::string path = root.path();
    char* argv[] = {const_cast<char*>("bash"), script.data(), path.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (editChassis) {
        const std::string chassisPath = root("/emulated/chassis.json");
        nlohmann::json chassis = nlohmann::json::parse(std::ifstream(chassisPath));
        editChassis(chassis);
        std::ofstream(chassisPath) << chassis.dump();
    }
}

// Frames of a pcap file (classic format, microsecond stamps), in order.
inline std::vector<std::vector<uint8_t>> pcapFrames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<uint8_t>> out;
    size_t at = 24;
    while (at + 16 <= all.size()) {
        const size_t len = bytes::getLE32(all.data() + at + 8);
        if (at + 16 + len > all.size()) {
            break;  // a record still being written
        }
        out.emplace_back(all.begin() + static_cast<long>(at + 16),
                         all.begin() + static_cast<long>(at + 16 + len));
        at += 16 + len;
    }
    return out;
}

}  // namespace coldstart
