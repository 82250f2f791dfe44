#include "ZipFileBag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "utils/archive/CZipImplement.h"

namespace fs = std::filesystem;

namespace {

using FolderId = std::pair<dev_t, ino_t>;

void copyDir(const fs::path& src, const fs::path& dst, std::vector<FolderId>& visiting) {
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0) {
        return;
    }
    FolderId id{st.st_dev, st.st_ino};
    for (const auto& seen : visiting) {
        if (seen == id) {
            return;  // a link back to a folder being copied: the cycle ends here
        }
    }
    visiting.push_back(id);
    std::error_code ec;
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        auto status = fs::status(it->path(), sec);
        fs::path target = dst / it->path().filename();
        if (fs::is_directory(status)) {
            std::string folder = target.string();
            CZipImplement::CreatedFolder(folder, false);
            copyDir(it->path(), target, visiting);
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(it->path(), target, fs::copy_options::none);
        }
    }
    visiting.pop_back();
}

}  // namespace

std::string ZipFileBag::zipFiles(std::vector<std::string> paths, std::string collectDir, bool* packed) {
    std::string gather = collectDir + kGatherFolder;
    if (CZipImplement::FolderExist(gather)) {
        CZipImplement::RemoveFolder(gather);
    }
    CZipImplement::CreatedFolder(gather, false);
    for (const auto& p : paths) {
        auto status = fs::status(p);  // throws for anything but absence
        if (!fs::exists(status)) {
            continue;
        }
        if (fs::is_directory(status)) {
            CopyDir(p, gather);
        } else {
            auto slash = p.rfind('/');
            std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
            fs::copy_file(p, gather + "/" + name, fs::copy_options::none);
        }
    }
    std::string archive = collectDir + kArchiveName;
    if (CZipImplement::FileExist(archive)) {
        std::error_code ec;
        fs::remove(archive, ec);
    }
    // The archive is made afresh as a regular file of ours: a link or file planted under its name
    // makes the packing fail instead of being followed.
    int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (fd >= 0) {
        ::close(fd);
        CZipImplement zip;
        ok = zip.Zip_PackFiles(gather, archive, Z_DEFLATE);
    }
    if (packed != nullptr) {
        *packed = ok;
    }
    return archive;
}

void ZipFileBag::CopyDir(std::string src, std::string dst) {
    std::vector<FolderId> visiting;
    copyDir(src, dst, visiting);
}

void ZipFileBag::DelCollectTmpFiles(std::string collectDir) {
    std::string gather = collectDir + kGatherFolder;
    if (CZipImplement::FolderExist(gather)) {
        CZipImplement::RemoveFolder(gather);
    }
    std::string archive = collectDir + kArchiveName;
    if (CZipImplement::FileExist(archive)) {
        std::error_code ec;
        fs::remove(archive, ec);
    }
}
