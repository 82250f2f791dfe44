#include "utils/archive/ZipKit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "utils/archive/CZipImplement.h"

namespace fs = std::filesystem;

struct ZipHandleImpl {
    bool reading = false;
    zipFile zf = nullptr;
    unzFile uf = nullptr;
    std::string baseDir;
    long current = -1;  // entry the reader stands on
    long count = 0;
};

namespace {

// zlib's default level: readers list the entries as normal deflating ("defN"); levels 8 and 9
// would mark them as maximum compression.
constexpr int kDeflateLevel = 6;
constexpr size_t kCopyChunk = 64 * 1024;
constexpr uLong kMadeByUnix = (3u << 8) | 20u;  // host "UNIX", format version 2.0
constexpr uLong kUtf8NameFlag = 1u << 11;       // names are UTF-8
constexpr uLong kDosDirectory = 0x10;
constexpr unsigned kFolderMode = 0755;
constexpr unsigned kUnixHost = 3;
constexpr uint64_t kZip64Threshold = 0xFFFFFFFFull;
constexpr int kDosYearBase = 1980;
constexpr int kTmYearBase = 1900;

// Already-compressed formats gain nothing from deflate.
constexpr const char* kStoredSuffixes[] = {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};

bool endsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

bool storedBySuffix(const std::string& name) {
    return std::any_of(std::begin(kStoredSuffixes), std::end(kStoredSuffixes),
                       [&](const char* s) { return endsWithNoCase(name, s); });
}

void fillDate(tm_zip& out, time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    // The DOS date field cannot hold anything before 1980.
    if (local.tm_year + kTmYearBase < kDosYearBase) {
        local = {};
        local.tm_year = kDosYearBase - kTmYearBase;
        local.tm_mday = 1;
    }
    out.tm_sec = static_cast<uInt>(local.tm_sec);
    out.tm_min = static_cast<uInt>(local.tm_min);
    out.tm_hour = static_cast<uInt>(local.tm_hour);
    out.tm_mday = static_cast<uInt>(local.tm_mday);
    out.tm_mon = static_cast<uInt>(local.tm_mon);
    out.tm_year = static_cast<uInt>(local.tm_year + kTmYearBase);
}

std::string narrow(const wchar_t* text) {
    return CZipImplement::WString2String(text == nullptr ? std::wstring() : std::wstring(text));
}

bool isLinkEntry(const unz_file_info64& info) {
    return (info.version >> 8) == kUnixHost && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
}

time_t entryTime(const unz_file_info64& info) {
    struct tm t {};
    t.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    t.tm_min = static_cast<int>(info.tmu_date.tm_min);
    t.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    t.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    t.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    t.tm_year = static_cast<int>(info.tmu_date.tm_year) - kTmYearBase;
    t.tm_isdst = -1;
    return mktime(&t);
}

bool seekTo(ZipHandleImpl* h, long index) {
    if (index < 0 || index >= h->count) {
        return false;
    }
    if (h->current < 0 || index < h->current) {
        if (unzGoToFirstFile(h->uf) != UNZ_OK) {
            return false;
        }
        h->current = 0;
    }
    while (h->current < index) {
        if (unzGoToNextFile(h->uf) != UNZ_OK) {
            h->current = -1;
            return false;
        }
        ++h->current;
    }
    return true;
}

bool currentInfo(ZipHandleImpl* h, unz_file_info64& info, std::string& name) {
    std::vector<char> buf(USHRT_MAX + 1, '\0');
    if (unzGetCurrentFileInfo64(h->uf, &info, buf.data(), static_cast<uLong>(buf.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
        return false;
    }
    name.assign(buf.data(), std::min<size_t>(info.size_filename, buf.size() - 1));
    return true;
}

bool makeFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    return fs::is_directory(folder, ec);
}

}  // namespace

std::string ZipCleanEntryName(const std::string& original) {
    std::string name = original;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.size() >= 2 && name[1] == ':') {
        name.erase(0, 2);
    }
    // Keep only what follows the last ".." component.
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        std::string part = name.substr(pos, slash - pos);
        if (part == "..") {
            parts.clear();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        out += (i ? "/" : "") + parts[i];
    }
    if (!out.empty() && !name.empty() && name.back() == '/') {
        out += '/';
    }
    return out;
}

bool ZipPathStaysInside(const std::string& base, const std::string& relative) {
    if (relative.empty() || relative.front() == '/') {
        return false;
    }
    fs::path walk(base);
    for (const auto& part : fs::path(relative)) {
        if (part == ".." || part.empty()) {
            return false;
        }
        walk /= part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(walk, ec))) {
            return false;
        }
    }
    return true;
}

HZIP CreateZip(const char* path, const char* /*password*/) {
    if (path == nullptr) {
        return nullptr;
    }
    zipFile zf = zipOpen64(path, APPEND_STATUS_CREATE);
    if (zf == nullptr) {
        return nullptr;
    }
    auto* h = new ZipHandleImpl;
    h->zf = zf;
    return h;
}

ZRESULT ZipAddFolder(HZIP hz, const char* name) {
    if (hz == nullptr || hz->reading || name == nullptr) {
        return ZR_ARGS;
    }
    std::string entry = name;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    if (entry.empty() || entry.back() != '/') {
        entry += '/';
    }
    zip_fileinfo info{};
    fillDate(info.tmz_date, time(nullptr));
    info.external_fa = (static_cast<uLong>(S_IFDIR | kFolderMode) << 16) | kDosDirectory;
    if (zipOpenNewFileInZip4_64(hz->zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix,
                                kUtf8NameFlag, 0) != ZIP_OK) {
        return ZR_WRITE;
    }
    return zipCloseFileInZip(hz->zf) == ZIP_OK ? ZR_OK : ZR_WRITE;
}

ZRESULT ZipAdd(HZIP hz, const wchar_t* wname, const wchar_t* wsource, int level) {
    if (hz == nullptr || hz->reading || wname == nullptr || wsource == nullptr) {
        return ZR_ARGS;
    }
    std::string name = narrow(wname);
    std::string source = narrow(wsource);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty()) {
        return ZR_ARGS;
    }
    int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return ZR_NOFILE;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ZR_NOFILE;
    }
    zip_fileinfo info{};
    fillDate(info.tmz_date, st.st_mtime);
    // Only the plain permission bits travel; no setuid, setgid or sticky bit.
    info.external_fa = static_cast<uLong>(S_IFREG | (st.st_mode & 0777)) << 16;
    bool deflate = level != 0 && !storedBySuffix(name);
    int zip64 = static_cast<uint64_t>(st.st_size) >= kZip64Threshold ? 1 : 0;
    if (zipOpenNewFileInZip4_64(hz->zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                deflate ? Z_DEFLATED : 0, deflate ? kDeflateLevel : 0, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, kUtf8NameFlag,
                                zip64) != ZIP_OK) {
        ::close(fd);
        return ZR_WRITE;
    }
    std::vector<char> buf(kCopyChunk);
    ZRESULT result = ZR_OK;
    while (true) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result = ZR_NOFILE;
            break;
        }
        if (n == 0) {
            break;
        }
        if (zipWriteInFileInZip(hz->zf, buf.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            result = ZR_WRITE;
            break;
        }
    }
    ::close(fd);
    if (zipCloseFileInZip(hz->zf) != ZIP_OK && result == ZR_OK) {
        result = ZR_WRITE;
    }
    return result;
}

ZRESULT CloseZipZ(HZIP hz) {
    if (hz == nullptr || hz->reading) {
        return ZR_ARGS;
    }
    int rc = zipClose(hz->zf, nullptr);
    delete hz;
    return rc == ZIP_OK ? ZR_OK : ZR_WRITE;
}

HZIP OpenZip(const char* path, const char* /*password*/) {
    if (path == nullptr) {
        return nullptr;
    }
    unzFile uf = unzOpen64(path);
    if (uf == nullptr) {
        return nullptr;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) {
        unzClose(uf);
        return nullptr;
    }
    auto* h = new ZipHandleImpl;
    h->reading = true;
    h->uf = uf;
    h->count = static_cast<long>(std::min<ZPOS64_T>(global.number_entry, LONG_MAX));
    return h;
}

ZRESULT SetUnzipBaseDir(HZIP hz, const char* folder) {
    if (hz == nullptr || !hz->reading || folder == nullptr) {
        return ZR_ARGS;
    }
    hz->baseDir = folder;
    if (hz->baseDir.empty() || hz->baseDir.back() != '/') {
        hz->baseDir += '/';
    }
    return ZR_OK;
}

ZRESULT GetZipItem(HZIP hz, int index, ZIPENTRY* entry) {
    if (hz == nullptr || !hz->reading || entry == nullptr) {
        return ZR_ARGS;
    }
    *entry = ZIPENTRY{};
    if (index == -1) {
        entry->index = static_cast<int>(std::min<long>(hz->count, INT_MAX));
        return ZR_OK;
    }
    if (!seekTo(hz, index)) {
        return ZR_NOTFOUND;
    }
    unz_file_info64 info{};
    std::string name;
    if (!currentInfo(hz, info, name)) {
        return ZR_CORRUPT;
    }
    std::string clean = ZipCleanEntryName(name);
    entry->index = index;
    std::memcpy(entry->name, clean.data(), std::min(clean.size(), kZipEntryNameSize - 1));
    entry->mtime = entry->atime = entry->ctime = entryTime(info);
    entry->attr = info.external_fa;
    entry->comp_size = static_cast<long long>(info.compressed_size);
    entry->unc_size = static_cast<long long>(info.uncompressed_size);
    // A name that does not fit the record would extract under a different name.
    return clean.size() >= kZipEntryNameSize ? ZR_REFUSED : ZR_OK;
}

ZRESULT UnzipItem(HZIP hz, int index, const char* givenName) {
    if (hz == nullptr || !hz->reading || givenName == nullptr) {
        return ZR_ARGS;
    }
    if (!seekTo(hz, index)) {
        return ZR_NOTFOUND;
    }
    unz_file_info64 info{};
    std::string rawName;
    if (!currentInfo(hz, info, rawName)) {
        return ZR_CORRUPT;
    }
    // The name is cleaned again here: whatever the caller passes, nothing lands outside the base.
    std::string name = ZipCleanEntryName(givenName);
    if (name.empty() || name.size() >= kZipEntryNameSize || isLinkEntry(info)) {
        return ZR_REFUSED;
    }
    bool folderEntry = name.back() == '/';
    std::string relative = folderEntry ? name.substr(0, name.size() - 1) : name;
    if (!ZipPathStaysInside(hz->baseDir, relative)) {
        return ZR_REFUSED;
    }
    fs::path target = fs::path(hz->baseDir) / relative;
    if (folderEntry) {
        return makeFolders(target) ? ZR_OK : ZR_WRITE;
    }
    if (!makeFolders(target.parent_path())) {
        return ZR_WRITE;
    }
    if (unzOpenCurrentFile(hz->uf) != UNZ_OK) {
        return ZR_CORRUPT;
    }
    static std::atomic<unsigned> counter{0};
    fs::path tmp = target;
    tmp += "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".part";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        unzCloseCurrentFile(hz->uf);
        return ZR_WRITE;
    }
    std::vector<char> buf(kCopyChunk);
    ZRESULT result = ZR_OK;
    while (true) {
        int n = unzReadCurrentFile(hz->uf, buf.data(), static_cast<unsigned>(buf.size()));
        if (n < 0) {
            result = ZR_CORRUPT;
            break;
        }
        if (n == 0) {
            break;
        }
        if (::write(fd, buf.data(), static_cast<size_t>(n)) != n) {
            result = ZR_WRITE;
            break;
        }
    }
    // Closing checks the CRC of the whole entry.
    if (unzCloseCurrentFile(hz->uf) != UNZ_OK && result == ZR_OK) {
        result = ZR_CORRUPT;
    }
    if (result == ZR_OK && ::fsync(fd) != 0) {
        result = ZR_WRITE;
    }
    ::close(fd);
    if (result == ZR_OK) {
        time_t when = entryTime(info);
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, tmp.c_str(), times, 0);
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(target, ec))) {
            result = ZR_WRITE;
        } else {
            fs::rename(tmp, target, ec);
            if (ec) {
                result = ZR_WRITE;
            }
        }
    }
    if (result != ZR_OK) {
        ::unlink(tmp.c_str());
    }
    return result;
}

bool IsZipHandleU(HZIP hz) {
    return hz != nullptr && hz->reading;
}

ZRESULT CloseZipU(HZIP hz) {
    if (hz == nullptr || !hz->reading) {
        return ZR_ARGS;
    }
    int rc = unzClose(hz->uf);
    delete hz;
    return rc == UNZ_OK ? ZR_OK : ZR_CORRUPT;
}
