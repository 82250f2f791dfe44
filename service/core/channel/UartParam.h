#pragma once

#include <array>
#include <cstdint>

// Line settings of one serial port as the device reports them: speed code, data bits, parity and a
// fourth value the serial-parameter answer carries, in that order.
struct tagSUartParam {
    std::array<uint32_t, 4> words{};
    bool operator==(const tagSUartParam& o) const { return words == o.words; }
};
