#include "calibration/Crc32Turn.h"

#include "platform/MassiveBuf.h"

uint32_t GetCrc32Turn(const uint8_t* data, uint32_t length) {
    // The coefficient files and the massive buffer use the same byte table.
    static const struct Table {
        Table() { CMassiveBuf::InitCRC32DirectToTurnTable(entries); }
        uint32_t entries[256];
    } table;
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; data != nullptr && i < length; ++i) {
        crc = (crc >> 8) ^ table.entries[(crc ^ data[i]) & 0xFF];
    }
    return crc ^ 0xFFFFFFFFu;
}
