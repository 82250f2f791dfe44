#pragma once

#include <string>
#include <vector>

// One source of material for the log archive; its name is also its key in "config.json".
class ICollectPlugin {
  public:
    virtual ~ICollectPlugin() = default;
    // Takes the compact JSON text of the plug-in's section (empty when the section is absent).
    virtual void init(std::string settings);
    // Paths to gather for one download.
    virtual std::vector<std::string> collect() = 0;
    virtual void shutdown() = 0;
    virtual std::string pluginName() = 0;

  protected:
    std::string m_settings;
};
