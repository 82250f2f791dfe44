#pragma once

#include <cstdint>
#include <string>

// AES-128 applied to each 16-byte block on its own, in place, without padding. The key is a
// 16-character text whose bytes are the key bytes as they stand. Each call sets the key up
// afresh, so calls on different threads share nothing.
class CAES {
  public:
    static constexpr int kBlockSize = 16;
    static constexpr size_t kKeySize = 16;

    // Loads the host protocol's shared key from the built-in key settings.
    CAES();
    explicit CAES(const std::string& key);
    ~CAES() = default;

    // Deciphers len bytes in place; len must be a positive multiple of 16, else nothing changes.
    void DeAes(uint8_t* data, int32_t len) const;
    // Enciphers len bytes in place under the same rule (the host side's half of the cipher).
    void EnAes(uint8_t* data, int32_t len) const;

  private:
    bool crypt(uint8_t* data, int32_t len, bool encrypt) const;

    std::string m_key;
};
