#include "utils/checksum/CMD5.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <openssl/evp.h>

namespace {

constexpr size_t kDigestSize = 16;
// A chunk size of 0 would never advance; read in modest pieces instead.
constexpr unsigned long kFallbackChunk = 64 * 1024;

}  // namespace

CMD5::CMD5() : m_ctx(EVP_MD_CTX_new()) {
    if (m_ctx != nullptr) {
        EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr);
    }
}

CMD5::~CMD5() {
    EVP_MD_CTX_free(m_ctx);
}

void CMD5::appendBuf(unsigned char* data, unsigned int length) {
    if (m_ctx != nullptr && length > 0) {
        EVP_DigestUpdate(m_ctx, data, length);
    }
}

std::string CMD5::toStr() const {
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int len = 0;
    if (m_ctx != nullptr) {
        EVP_DigestFinal_ex(m_ctx, digest, &len);
    }
    std::string out;
    char hex[3];
    for (size_t i = 0; i < kDigestSize; ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", digest[i]);
        out += hex;
    }
    return out;
}

std::string CMD5::CalculateFileMd5(const std::string& path, unsigned long chunkSize) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    if (chunkSize == 0) {
        chunkSize = kFallbackChunk;
    }
    std::vector<unsigned char> buf(chunkSize);
    CMD5 md5;
    while (true) {
        std::memset(buf.data(), 0, buf.size());
        in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(chunkSize));
        auto got = in.gcount();
        if (got > 0) {
            md5.appendBuf(buf.data(), static_cast<unsigned int>(got));
        }
        if (static_cast<unsigned long>(got) < chunkSize) {
            break;
        }
    }
    return md5.toStr();
}
