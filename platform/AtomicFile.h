#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes a whole file so that a reader (or a power cut) sees either the old or the new content:
// temporary file beside it, checked write, fsync, rename, fsync of the folder. Missing parent
// folders are created. Returns false (leaving the old file untouched) on any failure.
bool writeFileAtomic(const std::string& path, std::string_view content, unsigned mode = 0644);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& content);

}  // namespace platform
