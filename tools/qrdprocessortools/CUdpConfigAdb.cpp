#include "CUdpConfigAdb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "DaemonLog.h"
#include "DeviceService.h"
#include "platform/AtomicFile.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceRoot.h"
#include "platform/PortOverride.h"
#include "platform/Properties.h"
#include "utils/archive/CTarImplement.h"
#include "utils/file/CFileHandler.h"
#include "utils/file/Cutils.h"

namespace fs = std::filesystem;
using platform::devicePath;

namespace {

constexpr uint8_t kLoopbackNet = 127;
constexpr const char* kAdbPortProperty = "service.adb.tcp.port";
constexpr const char* kAdbPort = "5555";
constexpr const char* kUpgradeDone = "TrellanService upgrade done";
constexpr const char* kUpgradeAnswer = "TrellanService upgrade done ok";
constexpr int kModelTolvane = 35;
constexpr int kModelVardo = 38;
constexpr int kModelVarduna = 39;
constexpr const char* kUpgradeScript = "upgrade.sh";
constexpr const char* kUpdateScript = "update.sh";

// Copies and removals report failure by exception as well; a handler never lets one out.
bool copyFile(const std::string& from, const std::string& to) {
    try {
        return CFileHandler::CopyFile(devicePath(from), devicePath(to));
    } catch (const std::exception& e) {
        spdlog::error("copy {} to {} failed: {}", from, to, e.what());
        return false;
    }
}

bool isRegularFile(const std::string& path) {
    return CFileHandler::FileExist(devicePath(path));
}

void removeFile(const std::string& path) {
    try {
        CFileHandler::RemoveFile(devicePath(path));
    } catch (const std::exception& e) {
        spdlog::error("remove {} failed: {}", path, e.what());
    }
}

// Removes everything inside the folder (links as links) and makes sure it exists.
void emptyFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rec;
        fs::remove_all(it->path(), rec);
        if (rec) {
            spdlog::error("cannot remove {}: {}", it->path().string(), rec.message());
        }
    }
}

// The device service is gone after an upgrade's script: bring back the copy made before it.
void restoreProgramFromBackup() {
    if (!isRegularFile(deviceservice::kProgram) && isRegularFile(deviceservice::kProgramBackup)) {
        spdlog::warn("{} missing after the upgrade, restored from {}", deviceservice::kProgram,
                     deviceservice::kProgramBackup);
        copyFile(deviceservice::kProgramBackup, deviceservice::kProgram);
    }
}

bool fromLoopback(const sockaddr_in& sender) {
    return (ntohl(sender.sin_addr.s_addr) >> 24) == kLoopbackNet;
}

}  // namespace

void runTrellanService() {
    spdlog::info("runTrellanService:start upgrading the mainBoard");
    if (isRegularFile(deviceservice::kUpdatePackage)) {
        deviceservice::remountRootWritable();
        spdlog::info("need to update");
        std::string updateFolder = devicePath(deviceservice::kUpdateFolder);
        // Only what this package brings is installed: the folder is emptied first, and members
        // that would land outside it refuse the whole package.
        emptyFolder(updateFolder);
        auto unpacked = CTarImplement::unPackFiles(devicePath(deviceservice::kUpdatePackage), updateFolder);
        if (!unpacked.first) {
            spdlog::error("update package {} refused, its script does not run",
                          deviceservice::kUpdatePackage);
        } else {
            std::string script =
                isRegularFile(std::string(deviceservice::kUpdateFolder) + "/" + kUpgradeScript)
                    ? kUpgradeScript
                    : kUpdateScript;
            spdlog::info("cd {} && dos2unix {} && sh {}", deviceservice::kUpdateFolder, script, script);
            platform::CommandOptions options;
            options.workingDirectory = updateFolder;
            platform::commandRunner().run({"dos2unix", script}, options);
            platform::commandRunner().run({"sh", script}, options);
        }
        removeFile(deviceservice::kUpdatePackage);
        restoreProgramFromBackup();
    }
    spdlog::info("start TrellanService");
    deviceservice::setBootProperty(true);
    deviceservice::makeProgramExecutable(deviceservice::kProgram);
}

CUdpConfigAdb::CUdpConfigAdb() {
    restoreProgram();
    m_commands["qrd adb on"] = {[this] { return adbOn(); }};
    m_commands[kUpgradeDone] = {[this] { return upgradeDone(); }};
    m_commands["start Tolvane TrellanService"] = {
        [this] { return selectModel(kModelTolvane, kUpgradeAnswer); }};
    m_commands["start Vardo TrellanService"] = {
        [this] { return selectModel(kModelVardo, "start Vardo TrellanService ok"); }};
    m_commands["start Varduna TrellanService"] = {
        [this] { return selectModel(kModelVarduna, "start Varduna TrellanService ok"); }};
    m_commands["clear all data"] = {[this] { return clearAllData(); }};
    m_commands[kLoopbackTest] = {[] { return std::string(kLoopbackTest); }};
}

int CUdpConfigAdb::portFromEnvironment() {
    return platform::portFromEnvironment(kPortVariable, kDefaultPort);
}

void CUdpConfigAdb::restoreProgram() {
    if (isRegularFile(deviceservice::kProgram)) {
        return;
    }
    spdlog::info("TrellanService file not exist,try to restore it from backup");
    if (isRegularFile(deviceservice::kProgramBackup)) {
        deviceservice::remountRootWritable();
        copyFile(deviceservice::kProgramBackup, deviceservice::kProgram);
        copyFile(deviceservice::kLibraryBackup, deviceservice::kLibrary);
        deviceservice::makeProgramExecutable(deviceservice::kProgram);
    } else if (isRegularFile(deviceservice::kUpdateProgram)) {
        deviceservice::remountRootWritable();
        copyFile(deviceservice::kUpdateProgram, deviceservice::kProgram);
        deviceservice::makeProgramExecutable(deviceservice::kProgram);
    }
}

std::string CUdpConfigAdb::adbOn() {
    platform::properties().set(kAdbPortProperty, kAdbPort);
    platform::commandRunner().run({"stop", "adbd"});
    platform::commandRunner().run({"start", "adbd"});
    spdlog::info("start adbd");
    return "set adb ok";
}

std::string CUdpConfigAdb::upgradeDone() {
    int pid = Cutils::findProgramPid(deviceservice::kProcessName);
    if (pid < 1) {
        return kUpgradeAnswer;
    }
    if (!isRegularFile(deviceservice::kUpdatePackage)) {
        deviceservice::killProcess(pid);
        return kUpgradeAnswer;
    }
    deviceservice::remountRootWritable();
    // The running program is only taken away once its backup copy is complete.
    if (copyFile(deviceservice::kProgram, deviceservice::kProgramBackup)) {
        removeFile(deviceservice::kProgram);
    } else {
        spdlog::error("no backup of {}, the program stays in place", deviceservice::kProgram);
    }
    deviceservice::killProcess(pid);
    runTrellanService();
    deviceservice::remountRootReadOnly();
    return kUpgradeAnswer;
}

std::string CUdpConfigAdb::selectModel(int model, const std::string& answer) {
    std::string path = devicePath(deviceservice::kModelFile);
    std::string content = "{\"deviceId\":" + std::to_string(model) + "}";
    if (!platform::writeFileAtomic(path, content)) {
        spdlog::error("cannot write {}", deviceservice::kModelFile);
        return answer;
    }
    CFileHandler::SyncFile(path);
    Cutils::killPorcess(deviceservice::kProcessName);
    return answer;
}

std::string CUdpConfigAdb::clearAllData() {
    emptyFolder(devicePath(deviceservice::kParameterFolder));
    Cutils::killPorcess(deviceservice::kProcessName);
    return "clear all data ok";
}

std::string CUdpConfigAdb::doFuncByIndex(const std::string& text) {
    auto it = m_commands.find(text);
    if (it == m_commands.end()) {
        QRD_DEBUG("Get Message  " + text + "\n");
        return {};
    }
    std::string answer;
    for (auto& handler : it->second) {
        try {
            answer += handler();
        } catch (const std::exception& e) {
            spdlog::error("command \"{}\" failed: {}", text, e.what());
        }
    }
    platform::commandRunner().run({"sync"});
    return answer;
}

void CUdpConfigAdb::stop() {
    m_stop.set();
}

void CUdpConfigAdb::udpServerRun() {
    int port = portFromEnvironment();
    QRD_DEBUG("UDP adb config Server Start, port:" + std::to_string(port) + "\n");
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        QRD_DEBUG("Failed to create socket\n");
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        QRD_DEBUG("bind sockfd failed\n");
        ::close(fd);
        return;
    }
    m_listening = true;
    char buffer[kReceiveBuffer];
    while (platform::waitReadable(fd, m_stop) == platform::WaitResult::Readable) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof(sender);
        ssize_t n = ::recvfrom(fd, buffer, sizeof(buffer) - 1, 0, reinterpret_cast<sockaddr*>(&sender),
                               &senderLength);
        if (n < 1) {
            QRD_DEBUG("rcv timeout " + std::to_string(n) + "\n");
            continue;
        }
        buffer[n] = '\0';
        std::string text(buffer);
        bool known = m_commands.count(text) != 0;
        if (known && text != kLoopbackTest && !fromLoopback(sender)) {
            char address[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &sender.sin_addr, address, sizeof(address));
            spdlog::warn("command \"{}\" from {} refused: only a loopback sender may send it", text, address);
            continue;
        }
        std::string answer = doFuncByIndex(text);
        if (answer.empty()) {
            answer = kInvalidAnswer;
        }
        ::sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&sender), senderLength);
    }
    m_listening = false;
    ::close(fd);
}
