#include "module/paramBackup/COpProcessorParamFile.h"

#include "platform/CommandRunner.h"

std::string COpProcessorParamFile::getSubstringBetween(const std::string& text, const std::string& start,
                                                       const std::string& end) {
    size_t match = 0;
    if (!start.empty()) {
        match = text.find(start);
        if (match == std::string::npos) {
            return {};
        }
    }
    size_t p = match + start.size();
    if (end.empty()) {
        return text.substr(p);
    }
    size_t q = text.find(end, p);
    if (q == std::string::npos) {
        return {};
    }
    return text.substr(p, q - p);
}

std::string COpProcessorParamFile::executeCommand(const std::vector<std::string>& argv) {
    platform::CommandOptions options;
    options.captureOutput = true;
    auto result = platform::commandRunner().run(argv, options);
    if (!result.started) {
        return {};
    }
    return result.output;
}
