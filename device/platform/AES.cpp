#include "platform/AES.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <memory>

CAES::CAES() {
    std::memset(m_key, 0, sizeof(m_key));
}

uint32_t CAES::SetKey(const char* key) {
    if (key == nullptr) {
        return kNullKey;
    }
    const int length = static_cast<int>(std::strlen(key));
    if (!checkKeyLen(length)) {
        // Only the length is shown; the key text itself never leaves the object.
        std::printf("密钥字符长度错误！长度必须为16、24和32。当前长度为%d\n", length);
        return kBadLength;
    }
    std::memcpy(m_key, key, kKeyLength);
    return 0;
}

uint32_t CAES::Aes(char* data, int length) {
    if (length == 0 || length % kBlock != 0) {
        std::printf("明文字符长度必须为16的倍数！\n");
        return kBadLength;
    }
    return run(data, length, true);
}

uint32_t CAES::DeAes(char* data, int length) {
    if (length == 0 || length % kBlock != 0) {
        std::printf("密文字符长度必须为16的倍数！现在的长度为%d\n", length);
        return kBadLength;
    }
    return run(data, length, false);
}

uint32_t CAES::run(char* data, int length, bool encrypt) {
    if (data == nullptr || length < 0) {
        return kBadLength;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, m_key, nullptr, encrypt ? 1 : 0) != 1) {
        return kBadLength;
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    int out = 0;
    // Each block is independent in this mode, so working in place is safe.
    if (EVP_CipherUpdate(ctx.get(), bytes, &out, bytes, length) != 1 || out != length) {
        return kBadLength;
    }
    return 0;
}
