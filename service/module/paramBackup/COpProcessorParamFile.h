#pragma once

#include <string>
#include <vector>

// Text helpers of the parameter backup files.
class COpProcessorParamFile {
  public:
    // The part of text between the first start text and the first end text after it; an empty
    // start matches at 0, an empty end takes the rest. Empty when either is not found.
    static std::string getSubstringBetween(const std::string& text, const std::string& start,
                                           const std::string& end);

    // Runs a program (an argument vector, never a shell line) and returns what it wrote to its
    // standard output; empty when it could not be started.
    static std::string executeCommand(const std::vector<std::string>& argv);
};
