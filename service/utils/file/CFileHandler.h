#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// File and folder toolbox of the service. Stateless; every operation may run on any thread.
// Operations documented "may throw" let std::filesystem::filesystem_error escape when a status
// cannot be read for a reason other than absence, or a folder cannot be listed.
class CFileHandler {
  public:
    using path = std::filesystem::path;

    // MD5 of files is streamed through one buffer of this size.
    static constexpr unsigned long kMd5Chunk = 163840;

    static bool FolderExist(const path& p);
    static bool FileExist(const path& p);
    // ECMAScript search (not whole-name match) over the names of the regular files directly in
    // the folder. May throw (also for an invalid expression).
    static bool MatchFileNameInFolder(const path& folder, const path& pattern);
    static bool CreatedFolder(const path& p);  // may throw
    static bool ClearFolder(const path& p);    // may throw
    static bool RemoveFolder(const path& p);   // may throw
    // Copies a regular file; the destination is replaced only once the new copy is complete
    // (written under a temporary name beside it, flushed, then renamed). May throw.
    static bool CopyFile(const path& source, const path& destination);
    static void RemovePath(const path& p);  // may throw
    // Moves a regular file; the destination is replaced only by a complete copy. May throw.
    static bool MoveFile(const path& source, const path& destination);
    static bool RemoveFile(const path& p);  // may throw
    // Copies the contents of a folder; the destination is replaced only once the copy is complete.
    static bool CopyFolder(const path& source, const path& destination);  // may throw
    static uint64_t GetFileSize(const path& p);                           // may throw
    static std::string GetFileNameExtension(const path& p);
    static bool Rename(const path& oldPath, const path& newPath);
    static bool SyncFile(const path& p);
    // Recursive "go+rx" / "a+rwx" on the path and everything under it; links are not followed.
    static void ChmodAnyoneRX(path p);
    static void ChmodAllRWX(path p);
    // Folders (and programs) 0755, other files 0644, over a whole tree; links are left alone.
    static void ChmodStandardTree(path p);
    static int GetLastWriteTime(const path& p);
    static std::string GetParentPath(const path& p);
    static std::string CreatePathName(const path& folder, const path& name);
    static uint64_t CalculateFolderSize(const path& p);  // may throw
    static std::string GetFileMd5(const path& p);
    static std::vector<std::string> getAllFilesInFolder(const path& p);  // may throw
    static std::vector<std::string> getAllFilesInFolderNoException(const path& p);
    static std::vector<std::string> getMatchingFiles(const std::string& match, const std::string& suffix,
                                                     const std::string& folder);  // may throw
    static std::vector<std::string> getMatchingFilesRecursively(const std::string& match,
                                                                const std::string& suffix,
                                                                const std::string& folder,
                                                                bool recursively);  // may throw
    static std::vector<std::string> getMatchingDirs(const std::string& match, const std::string& folder);
    static std::vector<std::string> getDirsFormDir(const std::string& folder);
    // Strips space, tab, CR and LF at both ends; an all-blank text comes back unchanged.
    static std::string trim(const std::string& text);

    // Register data bytes of an Si5345 clock-chip register list (0 parsed, 1 missing, 2 wrong
    // frame, 3 cannot be opened). The output is appended to, not cleared.
    static int parseSI5345File_H(const std::string& filePath, std::vector<uint8_t>& out);
    static int parseSI5345File_TXT(const std::string& filePath, std::vector<uint8_t>& out);
};
