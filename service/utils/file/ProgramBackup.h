#pragma once

#include <string>

// Backed-up programs of the device: a backup is taken together with its SHA-256, and a program is
// only put back from a backup that still has the checksum it was saved with.
namespace programBackup {

// The checksum stored beside a backed-up program.
constexpr const char* kChecksumSuffix = ".sha256";

// Lower-case hexadecimal SHA-256 of the file; empty when it cannot be read.
std::string sha256OfFile(const std::string& path);

// Copies the program to the backup and stores the backup's checksum; false (and no backup) when
// any step failed.
bool save(const std::string& program, const std::string& backup);

// Puts the backup in the program's place (0755, by renaming a complete, checked copy); false when
// there is no backup, its checksum is missing or differs, or the copy failed.
bool recover(const std::string& backup, const std::string& program);

}  // namespace programBackup
