#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "utils/archive/ZipKit.h"

// Compression of packed entries: Z_STORE keeps every entry as it is; Z_DEFLATE (what the callers
// use) deflates all but already-compressed files.
enum ZipDeflateLevel : int {
    Z_STORE = 0,
    Z_DEFLATE = 8,
};

// Zip archives of the service (parameter backups, preset scenes, log and CSV exports). One object
// serves one operation; create it on the stack.
class CZipImplement {
  public:
    // Success flag and the names of the entries that could not be extracted, in archive order.
    using UnpackResult = std::pair<bool, std::vector<std::string>>;

    CZipImplement();
    ~CZipImplement();
    CZipImplement(const CZipImplement&) = delete;
    CZipImplement& operator=(const CZipImplement&) = delete;

    // Packs the tree below `source` (entry names relative to it); folders whose relative name
    // contains `exclusion` are left out. False when the archive could not be made or any file
    // could not be added (each such file is logged).
    bool Zip_PackFiles(const std::string& source, const std::string& archive, const std::string& exclusion,
                       ZipDeflateLevel level);
    bool Zip_PackFiles(const std::string& source, const std::string& archive, ZipDeflateLevel level);

    // Extracts every entry below `target`; nothing is written outside it.
    UnpackResult unPackFiles(const std::string& archive, const std::string& target);
    // Extracts the first entry whose name contains `nameText`.
    bool Zip_GetFile(const std::string& archive, const std::string& nameText, const std::string& target);

    static bool isZipFile(const std::string& path);
    static bool FolderExist(const std::string& path);
    static bool FileExist(const std::string& path);
    static bool CreatedFolder(std::string& path, bool namesFile);
    static bool RemoveFolder(const std::string& path);
    static void RemoveFolder(const std::filesystem::path& path);

    void BrowseAddZipFile(const std::filesystem::path& folder, const std::string& exclusion,
                          ZipDeflateLevel level);
    void GetRelativePath(const std::wstring& fullPath, std::wstring& relative);

    // Multibyte text of the environment's locale (UTF-8 on the device) to wide text and back;
    // no process-wide setting changes. Invalid text gives an empty result.
    static std::wstring String2WString(const std::string& text);
    static std::string WString2String(const std::wstring& text);

  private:
    bool openForReading(const std::string& archive, const std::string& target, int& count);
    void closeHandle();
    void browse(const std::filesystem::path& folder, const std::string& exclusion, ZipDeflateLevel level,
                std::vector<std::pair<dev_t, ino_t>>& visiting);

    HZIP m_hz;
    ZIPENTRY m_entry;
    std::string m_baseFolder;
    bool m_addFailed = false;
};
