#include "utils/crypto/CAES.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>

#include "utils/crypto/CBuiltInKeys.h"

CAES::CAES() : CAES(CBuiltInKeys::hostProtocolAesKey()) {}

CAES::CAES(const std::string& key) : m_key(key) {
    m_key.resize(kKeySize, '\0');
}

void CAES::DeAes(uint8_t* data, int32_t len) const {
    if (len <= 0 || len % kBlockSize != 0 || data == nullptr) {
        std::printf("The length of the ciphertext character must be a multiple of 16,now len = %d\n", len);
        return;
    }
    crypt(data, len, false);
}

void CAES::EnAes(uint8_t* data, int32_t len) const {
    if (len <= 0 || len % kBlockSize != 0 || data == nullptr) {
        std::printf("The length of the plaintext character must be a multiple of 16,now len = %d\n", len);
        return;
    }
    crypt(data, len, true);
}

bool CAES::crypt(uint8_t* data, int32_t len, bool encrypt) const {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx) {
        return false;
    }
    const auto* key = reinterpret_cast<const unsigned char*>(m_key.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1) {
        return false;
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int outLen = 0;
    // ECB in place: each output block depends only on its own input block.
    if (EVP_CipherUpdate(ctx.get(), data, &outLen, data, len) != 1) {
        return false;
    }
    int finLen = 0;
    return EVP_CipherFinal_ex(ctx.get(), data + outLen, &finLen) == 1;
}
