#include "support/TempDeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/DeviceRoot.h"

namespace fs = std::filesystem;

TempDeviceRoot::TempDeviceRoot() {
    std::string tmpl = (fs::temp_directory_path() / "trellan-root-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = tmpl;
    fs::create_directories(m_path + "/tmp");
    platform::setDeviceRoot(m_path);
}

TempDeviceRoot::~TempDeviceRoot() {
    platform::setDeviceRoot("");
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
