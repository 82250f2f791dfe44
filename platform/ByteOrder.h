#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Explicit byte-order reads and writes of wire records. One set serves the whole code base;
// no packed-struct casts.
namespace bytes {

inline uint16_t getLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t getLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t getLE64(const uint8_t* p) {
    return static_cast<uint64_t>(getLE32(p)) | (static_cast<uint64_t>(getLE32(p + 4)) << 32);
}
inline uint16_t getBE16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t getBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void putLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
inline void putLE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
inline void putBE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void putBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
    }
}

// Appending writer over a byte vector.
class Writer {
  public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}
    Writer& u8(uint8_t v) {
        m_out.push_back(v);
        return *this;
    }
    Writer& le16(uint16_t v) { return put(v, 2, false); }
    Writer& le32(uint32_t v) { return put(v, 4, false); }
    Writer& le64(uint64_t v) { return put(v, 8, false); }
    Writer& be16(uint16_t v) { return put(v, 2, true); }
    Writer& be32(uint32_t v) { return put(v, 4, true); }
    Writer& raw(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + n);
        return *this;
    }
    Writer& zeros(size_t n) {
        m_out.insert(m_out.end(), n, 0);
        return *this;
    }
    size_t size() const { return m_out.size(); }

  private:
    Writer& put(uint64_t v, int n, bool big) {
        for (int i = 0; i < n; ++i) {
            int shift = big ? 8 * (n - 1 - i) : 8 * i;
            m_out.push_back(static_cast<uint8_t>(v >> shift));
        }
        return *this;
    }
    std::vector<uint8_t>& m_out;
};

// Bounds-checked reader: every read past the end fails (ok() turns false, zeros are returned),
// so a short frame can never make a parser read outside its buffer.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit Reader(const std::vector<uint8_t>& v) : m_data(v.data()), m_size(v.size()) {}

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    bool has(size_t n) const { return m_ok && remaining() >= n; }
    bool skip(size_t n) {
        if (!has(n)) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }
    uint8_t u8() { return has(1) ? m_data[m_pos++] : fail<uint8_t>(); }
    uint16_t le16() { return take<uint16_t>(2, getLE16); }
    uint32_t le32() { return take<uint32_t>(4, getLE32); }
    uint64_t le64() { return take<uint64_t>(8, getLE64); }
    uint16_t be16() { return take<uint16_t>(2, getBE16); }
    uint32_t be32() { return take<uint32_t>(4, getBE32); }
    bool raw(void* out, size_t n) {
        if (!has(n)) {
            m_ok = false;
            return false;
        }
        const uint8_t* src = m_data + m_pos;
        std::copy(src, src + n, static_cast<uint8_t*>(out));
        m_pos += n;
        return true;
    }
    std::vector<uint8_t> bytes(size_t n) {
        std::vector<uint8_t> v;
        if (has(n)) {
            v.assign(m_data + m_pos, m_data + m_pos + n);
            m_pos += n;
        } else {
            m_ok = false;
        }
        return v;
    }
    const uint8_t* current() const { return m_data + m_pos; }

  private:
    template <typename T>
    T fail() {
        m_ok = false;
        return T{};
    }
    template <typename T, typename F>
    T take(size_t n, F f) {
        if (!has(n)) {
            return fail<T>();
        }
        T v = static_cast<T>(f(m_data + m_pos));
        m_pos += n;
        return v;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace bytes
