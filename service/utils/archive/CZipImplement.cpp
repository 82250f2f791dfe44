#include "utils/archive/CZipImplement.h"

#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <langinfo.h>
#include <locale.h>

#include "runtime/log/CLog.h"

namespace fs = std::filesystem;

namespace {

constexpr std::streamoff kMinZipSize = 100;
constexpr std::streamoff kEndRecordOffset = 22;  // end-of-central-directory record without comment
constexpr unsigned char kLocalHeaderSig[] = {0x50, 0x4B, 0x03, 0x04};
constexpr unsigned char kEndRecordSig[] = {0x50, 0x4B, 0x05, 0x06};
constexpr const char* kUtf8Locale = "C.UTF-8";

// A locale for the conversions that leaves the process's own setting alone: the environment's,
// or C.UTF-8 when the environment names no UTF-8 locale (paths on the device are UTF-8).
class ThreadLocale {
  public:
    ThreadLocale() {
        m_locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (m_locale != static_cast<locale_t>(0)) {
            const char* codeset = nl_langinfo_l(CODESET, m_locale);
            if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
                freelocale(m_locale);
                m_locale = static_cast<locale_t>(0);
            }
        }
        if (m_locale == static_cast<locale_t>(0)) {
            m_locale = newlocale(LC_CTYPE_MASK, kUtf8Locale, static_cast<locale_t>(0));
        }
        if (m_locale != static_cast<locale_t>(0)) {
            m_previous = uselocale(m_locale);
        }
    }
    ~ThreadLocale() {
        if (m_locale != static_cast<locale_t>(0)) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }

  private:
    locale_t m_locale = static_cast<locale_t>(0);
    locale_t m_previous = static_cast<locale_t>(0);
};

std::string folderOfArchive(const std::string& archive) {
    auto slash = archive.rfind('/');
    return slash == std::string::npos ? std::string() : archive.substr(0, slash + 1);
}

}  // namespace

CZipImplement::CZipImplement() : m_hz(nullptr), m_entry{} {}

CZipImplement::~CZipImplement() {
    closeHandle();
}

void CZipImplement::closeHandle() {
    if (m_hz == nullptr) {
        return;
    }
    if (IsZipHandleU(m_hz)) {
        CloseZipU(m_hz);
    } else {
        CloseZipZ(m_hz);
    }
    m_hz = nullptr;
}

bool CZipImplement::Zip_PackFiles(const std::string& source, const std::string& archive,
                                  const std::string& exclusion, ZipDeflateLevel level) {
    if (source.empty() || archive.empty() || !FolderExist(source)) {
        return false;
    }
    std::string folder = folderOfArchive(archive);
    if (folder.empty()) {
        return false;
    }
    if (!FolderExist(folder) && !CreatedFolder(folder, false)) {
        return false;
    }
    m_baseFolder = source;
    if (!m_baseFolder.empty() && m_baseFolder.back() == '/') {
        m_baseFolder.pop_back();
    }
    m_hz = CreateZip(archive.c_str(), nullptr);
    if (m_hz == nullptr) {
        spdlog::error("CZipImplement::Zip_PackFiles cannot create {}", archive);
        return false;
    }
    m_addFailed = false;
    BrowseAddZipFile(source, exclusion, level);
    bool closed = CloseZipZ(m_hz) == ZR_OK;
    m_hz = nullptr;
    if (!closed) {
        spdlog::error("CZipImplement::Zip_PackFiles cannot finish {}", archive);
    }
    // An archive that silently lacks a file would pass for a complete backup.
    return closed && !m_addFailed && FileExist(archive);
}

bool CZipImplement::Zip_PackFiles(const std::string& source, const std::string& archive,
                                  ZipDeflateLevel level) {
    return Zip_PackFiles(source, archive, std::string(), level);
}

void CZipImplement::BrowseAddZipFile(const fs::path& folder, const std::string& exclusion,
                                     ZipDeflateLevel level) {
    std::vector<std::pair<dev_t, ino_t>> visiting;
    browse(folder, exclusion, level, visiting);
}

void CZipImplement::browse(const fs::path& folder, const std::string& exclusion, ZipDeflateLevel level,
                           std::vector<std::pair<dev_t, ino_t>>& visiting) {
    struct stat self {};
    // A source that is a file (or vanished) simply adds nothing.
    if (::stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) {
        return;
    }
    // A link leading back into a folder being walked would never end.
    auto key = std::make_pair(self.st_dev, self.st_ino);
    if (std::find(visiting.begin(), visiting.end(), key) != visiting.end()) {
        spdlog::warn("CZipImplement: {} leads back into the packed tree, skipped", folder.string());
        return;
    }
    visiting.push_back(key);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        std::error_code sec;
        auto status = fs::status(entry, sec);
        std::string full = entry.string();
        std::string relative =
            full.size() > m_baseFolder.size() + 1 ? full.substr(m_baseFolder.size() + 1) : std::string();
        if (fs::is_directory(status)) {
            if (!exclusion.empty() && relative.find(exclusion) != std::string::npos) {
                continue;
            }
            if (ZipAddFolder(m_hz, relative.c_str()) != ZR_OK) {
                spdlog::error("CZipImplement: folder {} could not be added", relative);
                m_addFailed = true;
            }
            browse(entry, exclusion, level, visiting);
        } else if (fs::is_regular_file(status)) {
            std::wstring wideRelative;
            GetRelativePath(String2WString(full), wideRelative);
            if (ZipAdd(m_hz, wideRelative.c_str(), String2WString(full).c_str(), level) != ZR_OK) {
                spdlog::error("CZipImplement: file {} could not be added", full);
                m_addFailed = true;
            }
        }
    }
    if (ec) {
        spdlog::error("CZipImplement: folder {} could not be listed", folder.string());
        m_addFailed = true;
    }
    visiting.pop_back();
}

void CZipImplement::GetRelativePath(const std::wstring& fullPath, std::wstring& relative) {
    std::wstring base = String2WString(m_baseFolder);
    if (fullPath.size() > base.size() + 1) {
        relative = fullPath.substr(base.size() + 1);
    } else {
        relative.clear();
    }
}

bool CZipImplement::openForReading(const std::string& archive, const std::string& target, int& count) {
    spdlog::info("zip unpack");
    m_hz = OpenZip(archive.c_str(), nullptr);
    if (m_hz == nullptr) {
        return false;
    }
    if (SetUnzipBaseDir(m_hz, target.c_str()) != ZR_OK || GetZipItem(m_hz, -1, &m_entry) != ZR_OK) {
        closeHandle();
        return false;
    }
    count = m_entry.index;
    return true;
}

CZipImplement::UnpackResult CZipImplement::unPackFiles(const std::string& archive,
                                                       const std::string& target) {
    UnpackResult result{false, {}};
    if (target.empty() || archive.empty() || !FileExist(archive)) {
        return result;
    }
    std::string folder = target;
    if (!FolderExist(folder) && !CreatedFolder(folder, false)) {
        return result;
    }
    if (!isZipFile(archive)) {
        spdlog::info("zip unpack error:it's not zip file!");
        return result;
    }
    int count = 0;
    if (!openForReading(archive, target, count)) {
        return result;
    }
    for (int i = 0; i < count; ++i) {
        GetZipItem(m_hz, i, &m_entry);
        if (UnzipItem(m_hz, i, m_entry.name) != ZR_OK) {
            result.second.emplace_back(m_entry.name);
        }
    }
    closeHandle();
    result.first = true;
    return result;
}

bool CZipImplement::Zip_GetFile(const std::string& archive, const std::string& nameText,
                                const std::string& target) {
    if (archive.empty() || !FileExist(archive)) {
        return false;
    }
    std::string folder = target;
    if (!FolderExist(folder) && !CreatedFolder(folder, false)) {
        return false;
    }
    if (!isZipFile(archive)) {
        spdlog::info("zip unpack error:it's not zip file!");
        return false;
    }
    int count = 0;
    if (!openForReading(archive, target, count)) {
        return false;
    }
    bool extracted = false;
    for (int i = 0; i < count; ++i) {
        GetZipItem(m_hz, i, &m_entry);
        if (std::string(m_entry.name).find(nameText) != std::string::npos) {
            extracted = UnzipItem(m_hz, i, m_entry.name) == ZR_OK;
            break;
        }
    }
    closeHandle();
    return extracted;
}

bool CZipImplement::isZipFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    std::streamoff size = in.tellg();
    if (size < kMinZipSize) {
        return false;
    }
    unsigned char head[4] = {};
    unsigned char tail[4] = {};
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), sizeof(head));
    in.seekg(size - kEndRecordOffset);
    in.read(reinterpret_cast<char*>(tail), sizeof(tail));
    if (!in) {
        return false;
    }
    return std::memcmp(head, kLocalHeaderSig, sizeof(head)) == 0 &&
           std::memcmp(tail, kEndRecordSig, sizeof(tail)) == 0;
}

bool CZipImplement::FolderExist(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool CZipImplement::FileExist(const std::string& path) {
    return FolderExist(path);
}

bool CZipImplement::CreatedFolder(std::string& path, bool namesFile) {
    std::string copy = path;
    if (!namesFile && (copy.empty() || copy.back() != '/')) {
        copy += '/';
    }
    auto slash = copy.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : copy.substr(0, slash);
    if (folder.empty()) {
        return !namesFile || slash != std::string::npos;
    }
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        return true;
    }
    fs::create_directories(folder, ec);
    return !ec && fs::exists(folder, ec);
}

bool CZipImplement::RemoveFolder(const std::string& path) {
    RemoveFolder(fs::path(path));
    return true;
}

void CZipImplement::RemoveFolder(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec))) {
        return;
    }
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        auto st = fs::symlink_status(it->path(), sec);
        if (fs::is_directory(st)) {
            RemoveFolder(it->path());
        } else if (fs::is_regular_file(st) || fs::is_symlink(st)) {
            // A link is removed as a link; its target is never entered.
            fs::remove(it->path(), sec);
        }
    }
    if (ec) {
        return;
    }
    fs::remove(path, ec);
    if (ec) {
        spdlog::warn("CZipImplement::RemoveFolder {} stays: {}", path.string(), ec.message());
    }
}

std::wstring CZipImplement::String2WString(const std::string& text) {
    ThreadLocale locale;
    size_t n = std::mbstowcs(nullptr, text.c_str(), 0);
    if (n == static_cast<size_t>(-1)) {
        return {};
    }
    std::wstring out(n, L'\0');
    std::mbstowcs(out.data(), text.c_str(), n);
    return out;
}

std::string CZipImplement::WString2String(const std::wstring& text) {
    ThreadLocale locale;
    size_t n = std::wcstombs(nullptr, text.c_str(), 0);
    if (n == static_cast<size_t>(-1)) {
        return {};
    }
    std::string out(n, '\0');
    std::wcstombs(out.data(), text.c_str(), n);
    return out;
}
