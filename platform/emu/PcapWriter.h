#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::emu {

// Minimal capture-file writer (classic pcap, Ethernet link type) so that standard tools read the
// emulated raw link. Every record is flushed at once so a capture can be read while it grows.
class PcapWriter {
  public:
    ~PcapWriter();
    bool open(const std::string& path);
    bool isOpen() const { return m_file != nullptr; }
    void write(const uint8_t* data, size_t len);
    void close();

  private:
    std::FILE* m_file = nullptr;
};

}  // namespace platform::emu
