#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File operations of the parameter store. Every write goes through a temporary file and a
// rename, so a power cut never leaves a half-written parameter or backup file behind.
namespace storefs {

// Chunk size of the MD5 read of a damaged file.
constexpr std::size_t kMd5ChunkBytes = 0xA00000;

bool isRegularFile(const std::string& path);
bool isFolder(const std::string& path);
bool createFolders(const std::string& path);
bool removeFile(const std::string& path);
bool removeFolder(const std::string& path);
// Last modification time in seconds, -1 when the file cannot be examined.
int32_t lastWriteTime(const std::string& path);
// Copies a regular file over the target atomically (parent folders created). False, with the
// target untouched, when the source is not a regular file or anything fails.
bool copyFileAtomic(const std::string& source, const std::string& target);
// Moves a regular file (rename, or copy and remove across file systems).
bool moveFile(const std::string& source, const std::string& target);
bool syncFile(const std::string& path);
// Regular files directly in the folder whose full path contains `match` (when not empty).
std::vector<std::string> matchingFiles(const std::string& folder, const std::string& match);
// MD5 of the whole file as 32 lower-case hexadecimal digits; empty when it cannot be read.
std::string md5OfFile(const std::string& path, std::size_t chunkBytes = kMd5ChunkBytes);
// A random UUID as 8-4-4-4-12 upper-case hexadecimal digits.
std::string randomUuidText();

}  // namespace storefs
