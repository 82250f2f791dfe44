#pragma once

#include <cstdint>

// AES-128 in electronic-codebook mode without padding, in place, keyed with the 16 character codes
// of a key text.
class CAES {
  public:
    static constexpr int kKeyLength = 16;
    static constexpr int kBlock = 16;
    static constexpr uint32_t kBadLength = 0xE0830000;
    static constexpr uint32_t kNullKey = 0xE0830001;

    CAES();
    uint32_t SetKey(const char* key);
    uint32_t Aes(char* data, int length);
    uint32_t DeAes(char* data, int length);
    static bool checkKeyLen(int length) { return length == kKeyLength; }

  private:
    uint32_t run(char* data, int length, bool encrypt);
    unsigned char m_key[kKeyLength + 1];
};
