#include "platform/EmulatedTools.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::mutex g_processMutex;

nlohmann::json loadProcesses() {
    std::string text;
    if (!readWholeFile(emulatedProcessTablePath(), text)) {
        return nlohmann::json::object();
    }
    auto j = nlohmann::json::parse(text, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

CommandResult finished(int exitCode, std::string output = {}) {
    CommandResult r;
    r.started = true;
    r.exitCode = exitCode;
    r.output = std::move(output);
    return r;
}

CommandResult pgrep(const std::vector<std::string>& argv) {
    if (argv.size() != 3 || argv[1] != "-x") {
        return finished(2);
    }
    std::lock_guard<std::mutex> lock(g_processMutex);
    auto table = loadProcesses();
    auto it = table.find(argv[2]);
    if (it == table.end() || !it->is_number_integer()) {
        return finished(1);
    }
    return finished(0, std::to_string(it->get<int>()) + "\n");
}

CommandResult kill(const std::vector<std::string>& argv) {
    if (argv.size() != 3 || argv[1] != "-9") {
        return finished(0);
    }
    std::lock_guard<std::mutex> lock(g_processMutex);
    auto table = loadProcesses();
    bool found = false;
    for (auto it = table.begin(); it != table.end();) {
        if (it->is_number_integer() && std::to_string(it->get<int>()) == argv[2]) {
            it = table.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    if (found) {
        writeFileAtomic(emulatedProcessTablePath(), table.dump());
    }
    return finished(found ? 0 : 1);
}

CommandResult shell(const std::vector<std::string>& argv) {
    static const std::regex kSysfsWrite(R"(echo (\S+) > (/sys/[A-Za-z0-9_./-]+))");
    std::smatch m;
    if (argv.size() == 3 && argv[1] == "-c" && std::regex_match(argv[2], m, kSysfsWrite) &&
        m[2].str().find("..") == std::string::npos) {
        std::string path = devicePath(m[2].str());
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        std::string value = m[1].str() + "\n";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            return finished(1);
        }
        bool ok = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
        ::close(fd);
        return finished(ok ? 0 : 1);
    }
    return finished(0);
}

}  // namespace

std::string emulatedProcessTablePath() {
    return emulatedStateDir() + "/processes.json";
}

void addDeviceToolMimics(std::map<std::string, EmulatedCommandRunner::Handler>& handlers) {
    handlers["pgrep"] = pgrep;
    handlers["kill"] = kill;
    handlers["sh"] = shell;
}

void appendCommandLog(const std::vector<std::string>& argv) {
    if (deviceRoot() == "/") {
        return;
    }
    std::string dir = emulatedStateDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string line =
        nlohmann::json(argv).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    int fd =
        ::open((dir + "/commands.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return;
    }
    // One write per line: lines of concurrent callers never interleave.
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace platform
