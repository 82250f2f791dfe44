#include <cstdio>

#include <rapidjson/document.h>

#include "CommandCollectPlugin.h"
#include "ConsoleLine.h"
#include "FileCollectPlugin.h"

namespace {

// The array under `key` of a plug-in's settings; none when the settings do not parse, are not an
// object or hold no such array (the plug-in then names nothing).
const rapidjson::Value* settingsArray(const std::string& text, rapidjson::Document& doc, const char* key) {
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        return nullptr;
    }
    auto it = doc.FindMember(key);
    return it != doc.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

}  // namespace

void ICollectPlugin::init(std::string settings) {
    consoleLine("settings:" + settings);
    m_settings = std::move(settings);
}

std::vector<std::string> FileCollectPlugin::collect() {
    std::vector<std::string> paths;
    rapidjson::Document doc;
    const rapidjson::Value* list = settingsArray(m_settings, doc, "path");
    if (list == nullptr) {
        return paths;
    }
    for (const auto& element : list->GetArray()) {
        if (element.IsString()) {
            paths.emplace_back(element.GetString(), element.GetStringLength());
        }
    }
    return paths;
}

std::vector<std::string> CommandCollectPlugin::collect() {
    std::vector<std::string> files;
    rapidjson::Document doc;
    const rapidjson::Value* list = settingsArray(m_settings, doc, "commands");
    if (list == nullptr) {
        return files;
    }
    for (const auto& element : list->GetArray()) {
        // An entry without both texts runs nothing.
        if (!element.IsObject()) {
            continue;
        }
        auto command = element.FindMember("command");
        auto filename = element.FindMember("filename");
        if (command == element.MemberEnd() || filename == element.MemberEnd() || !command->value.IsString() ||
            !filename->value.IsString()) {
            continue;
        }
        systemCommand(std::string(command->value.GetString(), command->value.GetStringLength()));
        files.emplace_back(filename->value.GetString(), filename->value.GetStringLength());
    }
    return files;
}

bool CommandCollectPlugin::systemCommand(const std::string& command) {
    platform::CommandOptions options;
    options.timeout = kCommandTimeout;
    auto result = m_runner.run({"sh", "-c", command}, options);
    if (!result.output.empty()) {
        std::fwrite(result.output.data(), 1, result.output.size(), stdout);
        std::fflush(stdout);
    }
    bool ok = result.started && !result.timedOut && result.exitCode == 0;
    consoleLine("command " + command + (ok ? "run success!" : "run failed!"));
    return ok;
}
