#pragma once

#include <string>
#include <vector>

// Gathers the collected paths into "<collect folder>/Log" and packs it into
// "<collect folder>/Log.zip". Copy problems (a path that is neither folder nor regular file, two
// files under one name, an unreadable status) throw std::filesystem::filesystem_error naming the
// path.
class ZipFileBag {
  public:
    static constexpr const char* kGatherFolder = "/Log";
    static constexpr const char* kArchiveName = "/Log.zip";

    // The archive's path; `packed` (when given) tells whether the archive was made whole.
    static std::string zipFiles(std::vector<std::string> paths, std::string collectDir,
                                bool* packed = nullptr);
    // Copies the content of src into the existing folder dst; links to folders are followed, but
    // a folder already being copied further up is not entered again.
    static void CopyDir(std::string src, std::string dst);
    static void DelCollectTmpFiles(std::string collectDir);
};
