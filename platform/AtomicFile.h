#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes a whole file so that a reader (or a power cut) sees either the old or the new content:
// temporary file beside it, checked write, fsync, rename, fsync of the folder. Missing parent
// folders are created. Returns false (leaving the old file untouched) on any failure.
// Every write has a temporary name of its own, so two writes of one file at once never share one.
bool writeFileAtomic(const std::string& path, std::string_view content, unsigned mode = 0644);

// Removes temporaries that writes of `path` left behind when another process (an earlier run of
// this one) stopped in the middle; the temporaries of writes of this process are left alone.
void removeStaleTemporaries(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& content);

}  // namespace platform
