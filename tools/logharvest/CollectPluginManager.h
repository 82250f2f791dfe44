#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "ICollectPlugin.h"

// Reads "config.json" beside the program once at start, creates the collect plug-ins and hands
// each its section. Read-only after construction, so the server's threads share it without a lock.
class CollectPluginManager {
  public:
    static constexpr const char* kConfigFileName = "config.json";
    static constexpr const char* kDefaultCollectDir = "/data/local/tmp";
    static constexpr size_t kExePathBuffer = 512;

    CollectPluginManager();
    ~CollectPluginManager();
    CollectPluginManager(const CollectPluginManager&) = delete;
    CollectPluginManager& operator=(const CollectPluginManager&) = delete;

    bool initConfigFile();
    void LoadPlugins();
    void InitPlugins();
    std::string getSettings(const std::string& name);
    // The configured "collectDir" as written; else the device's "/data/local/tmp".
    std::string getCollectTmpDir();
    std::vector<std::string> RunPlugins();
    void ShutdownPlugins();

    // The folder of the running program file (not the process's working directory); empty when
    // it cannot be determined.
    static std::string get_current_working_directory();

  private:
    std::vector<std::unique_ptr<ICollectPlugin>> m_plugins;
    FILE* m_configFile = nullptr;
    rapidjson::Document m_document;
};
