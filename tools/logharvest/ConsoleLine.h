#pragma once

#include <string>

// The tool's messages: one line each on standard output, whole lines even from several threads.
void consoleLine(const std::string& text);
