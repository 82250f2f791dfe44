#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// CRC-32 of ISO-HDLC (zlib, Ethernet, PNG): reflected polynomial 0xEDB88320, initial and final
// XOR 0xFFFFFFFF. Firmware images carry it in their last four bytes.
class CCrc32 {
  public:
    static constexpr uint32_t kPolynomial = 0x04C11DB7;
    static constexpr uint32_t kInitial = 0xFFFFFFFF;
    static constexpr size_t kTableSize = 256;
    // File ranges stream through one buffer of this size.
    static constexpr size_t kFileChunk = 10 * 1024 * 1024;

    CCrc32();

    static void InitCRC32DirectToTurnTable(uint32_t* table);

    // CRC of data; with reset false it continues the previous call's data.
    uint32_t CrcCompute(unsigned char* data, unsigned int length, bool reset);

    // CRC of the whole file, or of all but its last four bytes; 0 on failure.
    static uint32_t calculateCRC(const std::string& path, bool skipLastFour);
    // CRC of the bytes [start, end) of the file; 0 on failure.
    static uint32_t calculateCRC(const std::string& path, std::streampos start, std::streampos end);
    // CRC of [start, end) of an open stream; the stream ends positioned at the end of the range
    // (or where the stream ran out).
    static uint32_t calculateCRC(std::ifstream& stream, std::streampos start, std::streampos end);

  private:
    uint32_t m_register;
};
