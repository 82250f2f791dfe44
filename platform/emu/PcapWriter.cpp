#include "platform/emu/PcapWriter.h"

#include "platform/ByteOrder.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace platform::emu {
namespace {

constexpr uint32_t kPcapMagic = 0xA1B2C3D4;
constexpr uint16_t kVersionMajor = 2;
constexpr uint16_t kVersionMinor = 4;
constexpr uint32_t kSnapLength = 65535;
constexpr size_t kFileHeaderSize = 24;
constexpr size_t kRecordHeaderSize = 16;

}  // namespace

PcapWriter::~PcapWriter() {
    close();
}

bool PcapWriter::open(const std::string& path, uint32_t linkType) {
    close();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        return false;
    }
    uint8_t header[kFileHeaderSize] = {};
    bytes::putLE32(header, kPcapMagic);
    bytes::putLE16(header + 4, kVersionMajor);
    bytes::putLE16(header + 6, kVersionMinor);
    bytes::putLE32(header + 16, kSnapLength);
    bytes::putLE32(header + 20, linkType);
    std::fwrite(header, 1, sizeof(header), m_file);
    std::fflush(m_file);
    return true;
}

void PcapWriter::write(const uint8_t* data, size_t len) {
    if (m_file == nullptr) {
        return;
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    uint8_t header[kRecordHeaderSize] = {};
    bytes::putLE32(header, static_cast<uint32_t>(us / 1000000));
    bytes::putLE32(header + 4, static_cast<uint32_t>(us % 1000000));
    uint32_t captured = static_cast<uint32_t>(std::min<size_t>(len, kSnapLength));
    bytes::putLE32(header + 8, captured);
    bytes::putLE32(header + 12, static_cast<uint32_t>(len));
    std::fwrite(header, 1, sizeof(header), m_file);
    std::fwrite(data, 1, captured, m_file);
    std::fflush(m_file);
}

void PcapWriter::close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

}  // namespace platform::emu
