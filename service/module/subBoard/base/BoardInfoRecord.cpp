#include "module/subBoard/base/BoardInfoRecord.h"

float decodeBoardTemperature(uint16_t w) {
    if ((w & 0x8000u) == 0) {
        return 0.0f;
    }
    switch ((w >> 13) & 0x3u) {
        case 0:
            return static_cast<float>(w & 0x3FFu) * 693.0f / 1024.0f - 265.0f;
        case 1:
            return static_cast<float>(w & 0xFFFu) * 503.975f / 4096.0f - 273.15f;
        case 2: {
            float v = static_cast<float>((w >> 4) & 0xFFu) + static_cast<float>(w & 0xFu) * 0.0625f;
            return (w & 0x1000u) != 0 ? -v : v;
        }
        default:
            return 0.0f;
    }
}
