#include "utils/checksum/CCrc32.h"

#include <iostream>
#include <vector>

#include <zlib.h>

namespace {

constexpr size_t kSkippedTrailer = 4;

uint32_t reflect32(uint32_t v) {
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i) {
        if (v & (1u << i)) {
            r |= 1u << (31 - i);
        }
    }
    return r;
}

const uint32_t* table() {
    static const auto* t = [] {
        static uint32_t data[CCrc32::kTableSize];
        CCrc32::InitCRC32DirectToTurnTable(data);
        return data;
    }();
    return t;
}

// Folds [start, end) into crc in chunks. False when the stream cannot deliver the range.
bool foldRange(std::ifstream& in, std::streamoff length, uLong& crc) {
    std::vector<char> buf(static_cast<size_t>(std::min<std::streamoff>(length, CCrc32::kFileChunk)));
    while (length > 0) {
        auto want = static_cast<std::streamsize>(std::min<std::streamoff>(length, CCrc32::kFileChunk));
        in.read(buf.data(), want);
        if (in.gcount() != want) {
            return false;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(want));
        length -= want;
    }
    return true;
}

}  // namespace

CCrc32::CCrc32() : m_register(kInitial) {}

void CCrc32::InitCRC32DirectToTurnTable(uint32_t* out) {
    for (uint32_t i = 0; i < kTableSize; ++i) {
        uint32_t c = reflect32(i);
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : (c << 1);
        }
        out[i] = reflect32(c);
    }
}

uint32_t CCrc32::CrcCompute(unsigned char* data, unsigned int length, bool reset) {
    if (reset) {
        m_register = kInitial;
    }
    const uint32_t* t = table();
    for (unsigned int i = 0; i < length; ++i) {
        m_register = t[(data[i] ^ m_register) & 0xFF] ^ (m_register >> 8);
    }
    return ~m_register;
}

uint32_t CCrc32::calculateCRC(const std::string& path, bool skipLastFour) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return 0;
    }
    std::streamoff size = in.tellg();
    in.close();
    if (skipLastFour) {
        if (size <= static_cast<std::streamoff>(kSkippedTrailer)) {
            return 0;
        }
        return calculateCRC(path, 0, size - static_cast<std::streamoff>(kSkippedTrailer));
    }
    return calculateCRC(path, 0, size);
}

uint32_t CCrc32::calculateCRC(const std::string& path, std::streampos start, std::streampos end) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "Unable to open file: " << path << std::endl;
        return 0;
    }
    in.seekg(start);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::streamoff length = static_cast<std::streamoff>(end) - static_cast<std::streamoff>(start);
    if (length > 0 && !foldRange(in, length, crc)) {
        std::cerr << "Error reading from file." << std::endl;
        return 0;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t CCrc32::calculateCRC(std::ifstream& stream, std::streampos start, std::streampos end) {
    stream.clear();
    stream.seekg(start, std::ios::beg);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::streamoff length = static_cast<std::streamoff>(end) - static_cast<std::streamoff>(start);
    std::vector<char> buf(
        static_cast<size_t>(std::max<std::streamoff>(0, std::min<std::streamoff>(length, kFileChunk))));
    while (length > 0) {
        auto want = static_cast<std::streamsize>(std::min<std::streamoff>(length, kFileChunk));
        stream.read(buf.data(), want);
        std::streamsize got = stream.gcount();
        if (got > 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(got));
        }
        // A range past the end of the stream ends here instead of looping.
        if (got != want) {
            break;
        }
        length -= want;
    }
    return static_cast<uint32_t>(crc);
}
