#include "platform/BacCrypt.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// RC4 lives in OpenSSL's legacy provider; the default one stays loaded beside it.
const EVP_CIPHER* rc4() {
    static EVP_CIPHER* cipher = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        return EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    }();
    return cipher;
}

}  // namespace

uint32_t CBacCrypt::Init(const unsigned char* secret, unsigned length) {
    if (secret == nullptr || length == 0) {
        return kBadArgument;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(secret, length, digest, &n, EVP_md5(), nullptr);
    char hex[3];
    m_key.clear();
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", digest[i]);
        m_key += hex;
    }
    return 0;
}

uint32_t CBacCrypt::Encrypt(unsigned char* data, unsigned length) {
    return run(data, length, true);
}

uint32_t CBacCrypt::Decrypt(unsigned char* data, unsigned length) {
    return run(data, length, false);
}

uint32_t CBacCrypt::run(unsigned char* data, unsigned length, bool encrypt) {
    if (data == nullptr || length == 0) {
        return kBadArgument;
    }
    unsigned char key[kKeyBytes] = {0};
    for (size_t i = 0; i + 2 <= m_key.size() && i / 2 < kKeyBytes; i += 2) {
        std::sscanf(m_key.c_str() + i, "%2hhx", &key[i / 2]);
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx) {
        std::cerr << "Error creating cipher context" << std::endl;
        return kFailed;
    }
    const EVP_CIPHER* cipher = rc4();
    if (cipher == nullptr ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, nullptr, encrypt ? 1 : 0) != 1) {
        std::cerr << "Error initializing cipher context" << std::endl;
        return kFailed;
    }
    const int block = EVP_CIPHER_CTX_get_block_size(ctx.get());
    if (block < 1) {
        return kFailed;
    }
    std::vector<unsigned char> input(data, data + length);
    std::memset(data, 0, length);
    unsigned done = 0;
    while (done < length) {
        const int piece = static_cast<int>(std::min<unsigned>(static_cast<unsigned>(block), length - done));
        int out = 0;
        if (EVP_CipherUpdate(ctx.get(), data + done, &out, input.data() + done, piece) != 1) {
            std::cerr << (encrypt ? "Error encrypting data" : "Error decrypting data") << std::endl;
            return kFailed;
        }
        done += static_cast<unsigned>(piece);
    }
    int tail = 0;
    unsigned char rest[EVP_MAX_BLOCK_LENGTH];
    if (EVP_CipherFinal_ex(ctx.get(), rest, &tail) != 1) {
        std::cerr << (encrypt ? "Error finalizing encryption" : "Error finalizing decryption") << std::endl;
        return kFailed;
    }
    return 0;
}
