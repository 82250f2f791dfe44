#include "CollectPluginManager.h"

#include <unistd.h>

#include <rapidjson/filereadstream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "CommandCollectPlugin.h"
#include "ConsoleLine.h"
#include "FileCollectPlugin.h"
#include "platform/DeviceRoot.h"

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr const char* kCollectDirKey = "collectDir";

}  // namespace

CollectPluginManager::CollectPluginManager() {
    if (initConfigFile()) {
        LoadPlugins();
        InitPlugins();
    }
}

CollectPluginManager::~CollectPluginManager() {
    m_plugins.clear();
    if (m_configFile != nullptr) {
        std::fclose(m_configFile);
    }
}

std::string CollectPluginManager::get_current_working_directory() {
    char buffer[kExePathBuffer];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A cut-off target would name another folder.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(buffer)) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool CollectPluginManager::initConfigFile() {
    std::string dir = get_current_working_directory();
    consoleLine("current_working_directory:" + dir);
    std::string path = dir + "/" + kConfigFileName;
    consoleLine("sourceFile:" + path);
    m_configFile = dir.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (m_configFile == nullptr) {
        consoleLine("open config file failed:" + path);
        return false;
    }
    std::vector<char> block(kReadBlock);
    rapidjson::FileReadStream stream(m_configFile, block.data(), block.size());
    m_document.ParseStream(stream);
    // Only an object holds settings; any other root is treated like text that does not parse.
    if (m_document.HasParseError() || !m_document.IsObject()) {
        consoleLine("config.json parse error");
        m_document.SetObject();
        return false;
    }
    return true;
}

void CollectPluginManager::LoadPlugins() {
    m_plugins.push_back(std::make_unique<FileCollectPlugin>());
    m_plugins.push_back(std::make_unique<CommandCollectPlugin>());
}

void CollectPluginManager::InitPlugins() {
    for (auto& plugin : m_plugins) {
        std::string name = plugin->pluginName();
        plugin->init(getSettings(name));
    }
}

std::string CollectPluginManager::getSettings(const std::string& name) {
    if (m_configFile == nullptr || !m_document.IsObject()) {
        return {};
    }
    auto it = m_document.FindMember(name.c_str());
    if (it == m_document.MemberEnd()) {
        consoleLine(name + " no settings");
        return {};
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    it->value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string CollectPluginManager::getCollectTmpDir() {
    if (m_configFile != nullptr && m_document.IsObject()) {
        auto it = m_document.FindMember(kCollectDirKey);
        if (it != m_document.MemberEnd() && it->value.IsString() && it->value.GetStringLength() > 0) {
            std::string dir(it->value.GetString(), it->value.GetStringLength());
            consoleLine(std::string("getCollectTmpDir:") + dir);
            return dir;
        }
    }
    return platform::devicePath(kDefaultCollectDir);
}

std::vector<std::string> CollectPluginManager::RunPlugins() {
    std::vector<std::string> paths;
    for (auto& plugin : m_plugins) {
        auto found = plugin->collect();
        paths.insert(paths.end(), found.begin(), found.end());
    }
    return paths;
}

void CollectPluginManager::ShutdownPlugins() {
    for (auto& plugin : m_plugins) {
        plugin->shutdown();
    }
}
