#include "module/base/paramStore/StoreFileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <uuid/uuid.h>

#include "platform/AtomicFile.h"
#include "utils/checksum/CMD5.h"

namespace fs = std::filesystem;

namespace storefs {

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool createFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) {
        return true;
    }
    fs::create_directories(path, ec);
    return !ec;
}

bool removeFile(const std::string& path) {
    if (!isRegularFile(path)) {
        return false;
    }
    std::error_code ec;
    return fs::remove(path, ec);
}

bool removeFolder(const std::string& path) {
    if (!isFolder(path)) {
        return false;
    }
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

int32_t lastWriteTime(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<int32_t>(st.st_mtime);
}

bool copyFileAtomic(const std::string& source, const std::string& target) {
    if (!isRegularFile(source)) {
        return false;
    }
    std::string content;
    if (!platform::readWholeFile(source, content)) {
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        fs::remove_all(target, ec);
    }
    return platform::writeFileAtomic(target, content);
}

bool moveFile(const std::string& source, const std::string& target) {
    if (!isRegularFile(source)) {
        return false;
    }
    std::error_code ec;
    fs::rename(source, target, ec);
    if (!ec) {
        return true;
    }
    if (!copyFileAtomic(source, target)) {
        return false;
    }
    return fs::remove(source, ec);
}

bool syncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::vector<std::string> matchingFiles(const std::string& folder, const std::string& match) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return out;
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) {
            continue;
        }
        std::string p = it->path().string();
        if (match.empty() || p.find(match) != std::string::npos) {
            out.push_back(p);
        }
    }
    return out;
}

std::string md5OfFile(const std::string& path, std::size_t chunkBytes) {
    return CMD5::CalculateFileMd5(path, chunkBytes);
}

std::string randomUuidText() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37] = {};
    uuid_unparse_upper(id, text);
    return text;
}

}  // namespace storefs
