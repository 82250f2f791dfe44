#pragma once

#include <array>
#include <cstdint>
#include <string>

// A universally unique identifier (16 bytes in the order of its standard text form).
class Uuid {
  public:
    static constexpr size_t kSize = 16;

    Uuid() = default;
    explicit Uuid(const std::array<uint8_t, kSize>& bytes) : m_bytes(bytes) {}

    static Uuid GenerateRandom();

    // Two hexadecimal digits per byte, the separator between the groups of 8-4-4-4-12 digits.
    std::string toString(const std::string& separator, bool upperCase) const;

    const std::array<uint8_t, kSize>& bytes() const { return m_bytes; }

  private:
    std::array<uint8_t, kSize> m_bytes{};
};
