#include "utils/file/ProgramBackup.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace programBackup {

std::string sha256OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return {};
    }
    char chunk[64 * 1024];
    while (in) {
        in.read(chunk, sizeof(chunk));
        if (in.gcount() > 0) {
            EVP_DigestUpdate(ctx.get(), chunk, static_cast<size_t>(in.gcount()));
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) {
        return {};
    }
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += fmt::format("{:02x}", digest[i]);
    }
    return hex;
}

bool save(const std::string& program, const std::string& backup) {
    std::error_code ec;
    if (!fs::is_regular_file(program, ec)) {
        return false;
    }
    fs::remove(backup, ec);
    fs::remove(backup + kChecksumSuffix, ec);
    fs::create_directories(fs::path(backup).parent_path(), ec);
    fs::copy_file(program, backup, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        return false;
    }
    // The backup is only ever put back when it is still the file that was saved here.
    std::string digest = sha256OfFile(backup);
    if (digest.empty() || digest != sha256OfFile(program) ||
        !platform::writeFileAtomic(backup + kChecksumSuffix, digest)) {
        fs::remove(backup, ec);
        return false;
    }
    return true;
}

bool recover(const std::string& backup, const std::string& program) {
    std::error_code ec;
    if (!fs::is_regular_file(backup, ec)) {
        return false;
    }
    std::string stored;
    platform::readWholeFile(backup + kChecksumSuffix, stored);
    std::string actual = sha256OfFile(backup);
    if (stored.empty() || actual != stored) {
        spdlog::error("recoverProgram {} refused: backup checksum does not match", backup);
        return false;
    }
    // The program is replaced by a rename of a complete copy, so it never goes missing when the
    // copy fails half-way.
    fs::create_directories(fs::path(program).parent_path(), ec);
    const std::string temporary = program + ".recover";
    fs::remove(temporary, ec);
    fs::copy_file(backup, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec || sha256OfFile(temporary) != stored) {
        fs::remove(temporary, ec);
        return false;
    }
    // Programs are 0755, through chmod(2).
    constexpr mode_t kProgramMode = 0755;
    if (::chmod(temporary.c_str(), kProgramMode) != 0 || ::rename(temporary.c_str(), program.c_str()) != 0) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace programBackup
