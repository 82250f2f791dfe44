#pragma once

#include <string>

namespace Json {
// Turns every object that is the value of a key into a string holding its escaped text.
bool ToCJson2(std::string& text);
// The reverse for texts with bare letter keys: nested string objects become objects, keys quoted.
bool ToCJson(std::string& text);
}  // namespace Json
