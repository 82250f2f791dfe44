#pragma once

#include "ICollectPlugin.h"

// Names the configured files and folders ("path"); whether they exist is decided while copying.
class FileCollectPlugin : public ICollectPlugin {
  public:
    static constexpr const char* kName = "filePlugin";
    std::vector<std::string> collect() override;
    void shutdown() override {}
    std::string pluginName() override { return kName; }
};
