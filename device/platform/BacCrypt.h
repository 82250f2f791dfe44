#pragma once

#include <cstdint>
#include <string>

// RC4 keyed with the MD5 digest of a caller's secret (kept as 32 lower-case hex digits).
class CBacCrypt {
  public:
    static constexpr uint32_t kBadArgument = 0xE0830000;
    static constexpr uint32_t kFailed = 0x80000008;
    static constexpr int kKeyBytes = 16;

    virtual ~CBacCrypt() = default;
    uint32_t Init(const unsigned char* secret, unsigned length);
    uint32_t Encrypt(unsigned char* data, unsigned length);
    uint32_t Decrypt(unsigned char* data, unsigned length);
    uint32_t Uninit() { return 0; }

  private:
    uint32_t run(unsigned char* data, unsigned length, bool encrypt);
    std::string m_key;
};
