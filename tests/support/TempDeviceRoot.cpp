#include "support/TempDeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "platform/DeviceRoot.h"

namespace fs = std::filesystem;

namespace {

// A test process never works on the host's own device paths: unless the environment names a
// device root, the fallback root (when no TempDeviceRoot is active, or for a singleton that outlives
// one) is a private folder, removed at the process's end.
struct ProcessFallbackRoot {
    ProcessFallbackRoot() {
        const char* env = std::getenv("DEVICE_ROOT");
        if (env != nullptr && *env != '\0') {
            return;
        }
        std::string tmpl = (fs::temp_directory_path() / "trellan-process-root-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = tmpl;
        fs::create_directories(path + "/tmp");
        ::setenv("DEVICE_ROOT", path.c_str(), 1);
    }
    ~ProcessFallbackRoot() {
        if (!path.empty()) {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    }
    std::string path;
};

const ProcessFallbackRoot g_processFallbackRoot;

}  // namespace

TempDeviceRoot::TempDeviceRoot() {
    std::string tmpl = (fs::temp_directory_path() / "trellan-root-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = tmpl;
    fs::create_directories(m_path + "/tmp");
    platform::setDeviceRoot(m_path);
    // A new root is another device: its main-board identification is read afresh.
    CMainBoardSimulator::resetGPIOForTest();
}

TempDeviceRoot::~TempDeviceRoot() {
    platform::setDeviceRoot("");
    CMainBoardSimulator::resetGPIOForTest();
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void TempDeviceRoot::writeFile(const std::string& devicePath, const std::string& content) const {
    fs::path p(m_path + devicePath);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempDeviceRoot::readFile(const std::string& devicePath) const {
    std::ifstream in(m_path + devicePath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDeviceRoot::exists(const std::string& devicePath) const {
    return fs::exists(m_path + devicePath);
}
