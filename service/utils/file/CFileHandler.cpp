#include "utils/file/CFileHandler.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>
#include <cctype>
#include <regex>

#include "runtime/log/CLog.h"
#include "utils/checksum/CMD5.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBlanks = " \t\r\n";
constexpr const char* kPartialSuffix = ".part";
constexpr size_t kCopyChunk = 256 * 1024;

// A name beside the destination that no concurrent copy picks as well.
fs::path temporaryBeside(const fs::path& destination) {
    static std::atomic<unsigned> counter{0};
    fs::path tmp = destination;
    tmp += "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + kPartialSuffix;
    return tmp;
}

bool fsyncPath(const fs::path& p, int flags) {
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Puts a finished copy in place of the destination: only now is the old content dropped.
bool replaceWith(const fs::path& tmp, const fs::path& destination) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(destination, ec))) {
        fs::remove_all(destination, ec);
    }
    fs::rename(tmp, destination, ec);
    if (ec) {
        fs::remove_all(tmp, ec);
        return false;
    }
    fsyncPath(destination.parent_path().empty() ? fs::path(".") : destination.parent_path(),
              O_RDONLY | O_DIRECTORY);
    return true;
}

// Reads the source to its end (a size from stat is not trusted: some files report 0 and still
// fail on read), writes and flushes the temporary copy.
bool copyContent(const fs::path& source, const fs::path& tmp) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat st {};
    ::fstat(in, &st);
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> buf(kCopyChunk);
    bool ok = true;
    while (ok) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ::close(out);
    ::close(in);
    return ok;
}

bool copyFileComplete(const fs::path& source, const fs::path& destination) {
    fs::path tmp = temporaryBeside(destination);
    if (!copyContent(source, tmp)) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    return replaceWith(tmp, destination);
}

void chmodTree(const fs::path& p, fs::perms add) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st) || fs::is_symlink(st)) {
        return;
    }
    fs::permissions(p, add, fs::perm_options::add | fs::perm_options::nofollow, ec);
    if (fs::is_directory(st)) {
        for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
            chmodTree(it->path(), add);
        }
    }
}

}  // namespace

bool CFileHandler::FolderExist(const path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool CFileHandler::FileExist(const path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool CFileHandler::MatchFileNameInFolder(const path& folder, const path& pattern) {
    if (!fs::exists(folder)) {
        return false;
    }
    std::regex re(pattern.string(), std::regex::ECMAScript);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && std::regex_search(entry.path().filename().string(), re)) {
            return true;
        }
    }
    return false;
}

bool CFileHandler::CreatedFolder(const path& p) {
    if (fs::exists(p)) {
        return true;
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    return !ec;
}

bool CFileHandler::ClearFolder(const path& p) {
    if (fs::is_directory(p)) {
        std::error_code ec;
        fs::remove_all(p, ec);
    }
    if (fs::exists(fs::symlink_status(p))) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    return !ec;
}

bool CFileHandler::RemoveFolder(const path& p) {
    if (!fs::is_directory(p)) {
        return false;
    }
    std::error_code ec;
    fs::remove_all(p, ec);
    return !ec;
}

bool CFileHandler::CopyFile(const path& source, const path& destination) {
    if (!fs::is_regular_file(source)) {
        return false;
    }
    fs::path parent = destination.parent_path();
    if (!parent.empty() && !fs::exists(parent)) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) {
            return false;
        }
    }
    return copyFileComplete(source, destination);
}

void CFileHandler::RemovePath(const path& p) {
    auto st = fs::symlink_status(p);
    if (!fs::exists(st)) {
        return;
    }
    std::error_code ec;
    if (fs::is_regular_file(st) || fs::is_symlink(st) || (fs::is_directory(st) && fs::is_empty(p))) {
        fs::remove(p, ec);
    } else {
        fs::remove_all(p, ec);
    }
}

bool CFileHandler::MoveFile(const path& source, const path& destination) {
    if (!fs::is_regular_file(source)) {
        return false;
    }
    // On one file system a rename replaces the destination in one step.
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(destination, ec))) {
        fs::rename(source, destination, ec);
        if (!ec) {
            return true;
        }
    }
    fs::path parent = destination.parent_path();
    if (!parent.empty() && !fs::exists(parent)) {
        fs::create_directories(parent);
    }
    if (!copyFileComplete(source, destination)) {
        throw fs::filesystem_error("copy failed", source, destination,
                                   std::make_error_code(std::errc::io_error));
    }
    RemoveFile(source);
    return true;
}

bool CFileHandler::RemoveFile(const path& p) {
    if (!fs::is_regular_file(p)) {
        return false;
    }
    std::error_code ec;
    fs::remove(p, ec);
    return true;
}

bool CFileHandler::CopyFolder(const path& source, const path& destination) {
    if (!fs::is_directory(source)) {
        return false;
    }
    std::error_code ec;
    if (fs::equivalent(source, destination, ec) ||
        source.lexically_normal() == destination.lexically_normal()) {
        return false;
    }
    fs::path parent = destination.parent_path();
    if (!parent.empty() && !fs::exists(parent)) {
        fs::create_directories(parent);
    }
    fs::path tmp = temporaryBeside(destination);
    fs::create_directories(tmp, ec);
    if (!ec) {
        fs::copy(source, tmp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    }
    if (ec) {
        fs::remove_all(tmp, ec);
        return false;
    }
    return replaceWith(tmp, destination);
}

uint64_t CFileHandler::GetFileSize(const path& p) {
    if (!fs::is_regular_file(p)) {
        return 0;
    }
    std::error_code ec;
    auto size = fs::file_size(p, ec);
    return ec ? UINT64_MAX : static_cast<uint64_t>(size);
}

std::string CFileHandler::GetFileNameExtension(const path& p) {
    return p.extension().string();
}

bool CFileHandler::Rename(const path& oldPath, const path& newPath) {
    if (oldPath == newPath) {
        return true;
    }
    return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool CFileHandler::SyncFile(const path& p) {
    return fsyncPath(p, O_WRONLY);
}

void CFileHandler::ChmodAnyoneRX(path p) {
    chmodTree(
        p, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

void CFileHandler::ChmodAllRWX(path p) {
    chmodTree(p, fs::perms::all);
}

void CFileHandler::ChmodStandardTree(path p) {
    constexpr mode_t kFolderMode = 0755;
    constexpr mode_t kFileMode = 0644;
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st) || fs::is_symlink(st)) {
        return;
    }
    if (fs::is_directory(st)) {
        ::chmod(p.c_str(), kFolderMode);
        for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
            ChmodStandardTree(it->path());
        }
    } else if (fs::is_regular_file(st)) {
        ::chmod(p.c_str(), kFileMode);
    }
}

int CFileHandler::GetLastWriteTime(const path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<int>(st.st_mtime);
}

std::string CFileHandler::GetParentPath(const path& p) {
    return p.parent_path().string();
}

std::string CFileHandler::CreatePathName(const path& folder, const path& name) {
    return (folder / name).string();
}

uint64_t CFileHandler::CalculateFolderSize(const path& p) {
    if (!fs::is_directory(p)) {
        return 0;
    }
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(p)) {
        std::error_code ec;
        if (entry.is_regular_file(ec)) {
            auto size = entry.file_size(ec);
            if (!ec) {
                total += size;
            }
        }
    }
    return total;
}

std::string CFileHandler::GetFileMd5(const path& p) {
    return CMD5::CalculateFileMd5(p.string(), kMd5Chunk);
}

std::vector<std::string> CFileHandler::getAllFilesInFolder(const path& p) {
    std::vector<std::string> out;
    if (!fs::is_directory(p)) {
        return out;
    }
    for (const auto& entry : fs::directory_iterator(p)) {
        if (entry.is_regular_file()) {
            out.push_back((p / entry.path().filename()).string());
        }
    }
    return out;
}

std::vector<std::string> CFileHandler::getAllFilesInFolderNoException(const path& p) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
        return out;
    }
    DIR* dir = ::opendir(p.c_str());
    if (dir == nullptr) {
        return out;
    }
    while (dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (d->d_type == DT_REG && name != "." && name != "..") {
            out.push_back(name);
        }
    }
    ::closedir(dir);
    return out;
}

std::vector<std::string> CFileHandler::getMatchingFiles(const std::string& match, const std::string& suffix,
                                                        const std::string& folder) {
    return getMatchingFilesRecursively(match, suffix, folder, false);
}

std::vector<std::string> CFileHandler::getMatchingFilesRecursively(const std::string& match,
                                                                   const std::string& suffix,
                                                                   const std::string& folder,
                                                                   bool recursively) {
    spdlog::debug("matchStr =  {}, suffix = {} ,dirPath = {},recursively = {}", match, suffix, folder,
                  recursively);
    std::vector<std::string> out;
    if (!fs::is_directory(folder)) {
        spdlog::error("Path {} does not exist or is not a directory", folder);
        return out;
    }
    auto accept = [&](const fs::directory_entry& entry) {
        if (!entry.is_regular_file()) {
            return;
        }
        std::string full = entry.path().string();
        if (!match.empty() && full.find(match) == std::string::npos) {
            return;
        }
        if (!suffix.empty() && (full.size() < suffix.size() ||
                                full.compare(full.size() - suffix.size(), suffix.size(), suffix) != 0)) {
            return;
        }
        out.push_back(full);
    };
    if (recursively) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            accept(entry);
        }
    } else {
        for (const auto& entry : fs::directory_iterator(folder)) {
            accept(entry);
        }
    }
    return out;
}

std::vector<std::string> CFileHandler::getMatchingDirs(const std::string& match, const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return out;
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory()) {
            std::string full = it->path().string();
            if (match.empty() || full.find(match) != std::string::npos) {
                out.push_back(full);
            }
        }
    }
    return out;
}

std::vector<std::string> CFileHandler::getDirsFormDir(const std::string& folder) {
    return getMatchingDirs("", folder);
}

std::string CFileHandler::trim(const std::string& text) {
    auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return text;
    }
    auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}
