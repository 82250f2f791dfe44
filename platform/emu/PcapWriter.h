#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::emu {

// Minimal capture-file writer (classic pcap) so that standard tools read the emulated links: the
// raw link as Ethernet, the SPI link as a user link type. Every record is flushed at once so a
// capture can be read while it grows.
class PcapWriter {
  public:
    static constexpr uint32_t kLinkTypeEthernet = 1;
    // The first of the link types set aside for private use; the SPI frames have no link header.
    static constexpr uint32_t kLinkTypeUser0 = 147;

    ~PcapWriter();
    bool open(const std::string& path, uint32_t linkType = kLinkTypeEthernet);
    bool isOpen() const { return m_file != nullptr; }
    void write(const uint8_t* data, size_t len);
    void close();

  private:
    std::FILE* m_file = nullptr;
};

}  // namespace platform::emu
