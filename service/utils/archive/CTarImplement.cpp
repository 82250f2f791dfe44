#include "utils/archive/CTarImplement.h"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>

#include "runtime/log/CLog.h"
#include "utils/archive/CZipImplement.h"
#include "utils/archive/ZipKit.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockSize = 10240;
// Owners, setuid bits and special rights are never taken from an archive; times are.
// Members are checked and placed below the target here, so libarchive gets absolute paths.
constexpr int kExtractFlags = ARCHIVE_EXTRACT_TIME;

bool hasDotDot(const std::string& name) {
    for (const auto& part : fs::path(name)) {
        if (part == "..") {
            return true;
        }
    }
    return false;
}

// Extracts the members accepted by `wanted`; returns false on any damaged or refused member.
template <typename Wanted>
bool extract(const std::string& archive, const std::string& target, Wanted wanted, int& extracted) {
    extracted = 0;
    struct archive* in = archive_read_new();
    archive_read_support_filter_all(in);
    archive_read_support_format_tar(in);
    archive_read_support_format_gnutar(in);
    struct archive* out = archive_write_disk_new();
    archive_write_disk_set_options(out, kExtractFlags);
    bool ok = archive_read_open_filename(in, archive.c_str(), kBlockSize) == ARCHIVE_OK;
    if (!ok) {
        spdlog::error("CTarImplement: cannot open {}: {}", archive, archive_error_string(in));
    }
    bool readable = ok;
    archive_entry* entry = nullptr;
    while (readable) {
        int rc = archive_read_next_header(in, &entry);
        if (rc == ARCHIVE_EOF) {
            break;
        }
        if (rc < ARCHIVE_WARN) {
            spdlog::error("CTarImplement: {} is damaged: {}", archive, archive_error_string(in));
            ok = false;
            readable = false;
            break;
        }
        std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        if (!wanted(name)) {
            archive_read_data_skip(in);
            continue;
        }
        auto type = archive_entry_filetype(entry);
        std::string clean = ZipCleanEntryName(name);
        std::string relative = clean;
        if (!relative.empty() && relative.back() == '/') {
            relative.pop_back();
        }
        if (relative.empty() && type == AE_IFDIR && !name.empty() && !hasDotDot(name) &&
            name.front() != '/') {
            archive_read_data_skip(in);  // "./": the target folder itself
            continue;
        }
        bool refused = name.empty() || name.front() == '/' || hasDotDot(name) ||
                       (type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) != nullptr ||
                       !ZipPathStaysInside(target, relative);
        if (refused) {
            spdlog::error("CTarImplement: member {} refused", name);
            archive_read_data_skip(in);
            ok = false;
            continue;
        }
        archive_entry_set_pathname(entry, (fs::path(target) / relative).c_str());
        // Plain rights only: no setuid, setgid or sticky bit; owner stays the service's.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(out, entry) < ARCHIVE_WARN) {
            spdlog::error("CTarImplement: cannot write {}: {}", name, archive_error_string(out));
            ok = false;
            continue;
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while ((rc = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN) {
                ok = false;
                break;
            }
        }
        if (rc < ARCHIVE_WARN) {
            spdlog::error("CTarImplement: member {} is damaged: {}", name, archive_error_string(in));
            ok = false;
        }
        if (archive_write_finish_entry(out) < ARCHIVE_WARN) {
            ok = false;
        }
        ++extracted;
    }
    archive_read_free(in);
    archive_write_free(out);
    return ok;
}

}  // namespace

CTarImplement::UnpackResult CTarImplement::unPackFiles(const std::string& archive,
                                                       const std::string& target) {
    UnpackResult result{false, {}};
    if (target.empty() || archive.empty() || !CZipImplement::FileExist(archive)) {
        return result;
    }
    std::string folder = target;
    if (!CZipImplement::FolderExist(folder) && !CZipImplement::CreatedFolder(folder, false)) {
        return result;
    }
    int extracted = 0;
    bool ok = extract(
        archive, target, [](const std::string&) { return true; }, extracted);
    spdlog::info("CTarImplement::unPackFiles status{} cmd{}", ok ? 0 : 1,
                 "tar -xf " + archive + " -C " + target);
    result.first = ok;
    return result;
}

bool CTarImplement::GetFileFormPack(const std::string& archive, const std::string& member,
                                    const std::string& target) {
    int extracted = 0;
    bool ok = extract(
        archive, target, [&](const std::string& name) { return name == member || name == "./" + member; },
        extracted);
    return ok && extracted > 0;
}
