#pragma once

#include <chrono>

#include "ICollectPlugin.h"
#include "platform/CommandRunner.h"

// Runs the configured diagnostic commands one after another and names the files they write.
class CommandCollectPlugin : public ICollectPlugin {
  public:
    static constexpr const char* kName = "commandPlugin";
    // A hung command must not hold every later download; diagnostics that take longer are cut.
    static constexpr std::chrono::minutes kCommandTimeout{5};

    std::vector<std::string> collect() override;
    void shutdown() override {}
    std::string pluginName() override { return kName; }

    // True when the shell reported exit status 0.
    bool systemCommand(const std::string& command);

  private:
    // The command lines are the operator's own configuration: running them through the shell is
    // this tool's job, on a development machine as well, so the real runner is used on purpose.
    platform::RealCommandRunner m_runner;
};
