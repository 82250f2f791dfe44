#pragma once

#include <string>
#include <utility>
#include <vector>

// Tar and tar.gz archives (the import of older parameter backups), read with libarchive. Members
// never land outside the target folder and never bring links, owners or special rights along.
class CTarImplement {
  public:
    using UnpackResult = std::pair<bool, std::vector<std::string>>;

    // Whole archive into target (created when missing); the list stays empty.
    static UnpackResult unPackFiles(const std::string& archive, const std::string& target);
    // Only the member named exactly `member`; true when it was extracted.
    static bool GetFileFormPack(const std::string& archive, const std::string& member,
                                const std::string& target);
};
