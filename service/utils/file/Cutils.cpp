#include "utils/file/Cutils.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/CommandRunner.h"

namespace {

constexpr unsigned char kGzipMagic0 = 0x1F;
constexpr unsigned char kGzipMagic1 = 0x8B;
constexpr const char* kKillSignal = "-9";

}  // namespace

bool Cutils::isGzip(const std::string& path) {
    // The two magic bytes are exactly what the "file" tool's gzip verdict rests on.
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[2] = {};
    if (!in.read(reinterpret_cast<char*>(magic), sizeof(magic))) {
        return false;
    }
    return magic[0] == kGzipMagic0 && magic[1] == kGzipMagic1;
}

int Cutils::findProgramPid(const std::string& name) {
    // An option-like name would change what pgrep does.
    if (name.empty() || name.front() == '-') {
        return -1;
    }
    // "-x": the program name must match exactly, so "TrellanService" never finds
    // "TrellanServiceBackup".
    auto result = platform::commandRunner().run({"pgrep", "-x", name});
    if (!result.started) {
        return -1;
    }
    size_t i = 0;
    while (i < result.output.size() && std::isspace(static_cast<unsigned char>(result.output[i]))) {
        ++i;
    }
    if (i == result.output.size() || !std::isdigit(static_cast<unsigned char>(result.output[i]))) {
        return -1;
    }
    return std::atoi(result.output.c_str() + i);
}

bool Cutils::killPorcess(const std::string& name) {
    int pid = findProgramPid(name);
    if (pid <= 0) {
        return false;
    }
    platform::commandRunner().run({"kill", kKillSignal, std::to_string(pid)});
    return true;
}

bool Cutils::stopProcess(const std::string& service) {
    platform::commandRunner().run({"stop", service});
    return true;
}

bool Cutils::startProcess(const std::string& service) {
    platform::commandRunner().run({"start", service});
    return true;
}
