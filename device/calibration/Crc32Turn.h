#pragma once

#include <cstdint>

// The standard reflected CRC-32 (polynomial 0x04C11DB7, initial 0xFFFFFFFF, result inverted).
uint32_t GetCrc32Turn(const uint8_t* data, uint32_t length);
