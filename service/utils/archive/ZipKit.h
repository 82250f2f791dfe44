#pragma once

// The zip kit the archive wrapper is written against: create, fill and close a zip archive,
// open one, list and extract its entries. Implemented over zlib's minizip.

#include <ctime>
#include <string>

struct ZipHandleImpl;
using HZIP = ZipHandleImpl*;
using ZRESULT = unsigned long;

constexpr ZRESULT ZR_OK = 0;
constexpr ZRESULT ZR_NOFILE = 0x00000200;  // archive or source file cannot be opened
constexpr ZRESULT ZR_NOTFOUND = 0x00000500;
constexpr ZRESULT ZR_WRITE = 0x00000400;
constexpr ZRESULT ZR_CORRUPT = 0x00000700;
constexpr ZRESULT ZR_ARGS = 0x00010000;
constexpr ZRESULT ZR_REFUSED = 0x00020000;  // entry refused (a link, a name too long)

constexpr size_t kZipEntryNameSize = 1024;

struct ZIPENTRY {
    int index = 0;
    char name[kZipEntryNameSize] = {};  // at most 1023 bytes of the name and a NUL
    unsigned long attr = 0;
    time_t atime = 0;
    time_t ctime = 0;
    time_t mtime = 0;
    long long comp_size = 0;
    long long unc_size = 0;
};

// Writing.
HZIP CreateZip(const char* path, const char* password);
ZRESULT ZipAddFolder(HZIP hz, const char* name);
// level 0 stores, any other value deflates at level 8 (already-compressed suffixes are stored).
ZRESULT ZipAdd(HZIP hz, const wchar_t* name, const wchar_t* sourcePath, int level);
ZRESULT CloseZipZ(HZIP hz);

// Reading.
HZIP OpenZip(const char* path, const char* password);
ZRESULT SetUnzipBaseDir(HZIP hz, const char* folder);
// Index -1 puts the number of entries into entry->index. Names are made relative: drive prefix
// and leading separators dropped, nothing before the last ".." component kept.
ZRESULT GetZipItem(HZIP hz, int index, ZIPENTRY* entry);
// Writes the entry below the base folder; folders are created 0755, files replaced only once
// fully written, times set from the entry. Links in an archive and paths through links below
// the base folder are refused.
ZRESULT UnzipItem(HZIP hz, int index, const char* name);
bool IsZipHandleU(HZIP hz);
ZRESULT CloseZipU(HZIP hz);

// Name cleaning of GetZipItem, exposed for the tar reader and tests.
std::string ZipCleanEntryName(const std::string& name);
// True when the relative name may be written below base: no component of base/name below base
// is an existing symbolic link.
bool ZipPathStaysInside(const std::string& base, const std::string& relative);
