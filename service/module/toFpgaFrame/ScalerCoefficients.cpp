#include "module/toFpgaFrame/ScalerCoefficients.h"

#include <cmath>
#include <vector>

#include "runtime/common/Saturate.h"

namespace {

// The FPGA's tables were made with this value of pi, multiplied in double precision.
constexpr double kPi = 3.14159265;
constexpr float kHalf = 0.5f;

float lanczos(float x, int a) {
    if (x == 0.0f) {
        return 1.0f;
    }
    const float fa = static_cast<float>(a);
    if (x > fa || x < -fa) {
        return 0.0f;
    }
    const float u = static_cast<float>(static_cast<double>(x) * kPi);
    const float ua = u / fa;
    return (std::sin(u) / u) * (std::sin(ua) / ua);
}

}  // namespace

void generate_lanczos_coefficients(int32_t* const* table, int taps, int phases, int a, int fractionBits) {
    if (table == nullptr || taps <= 0 || phases <= 0) {
        return;
    }
    // An odd number of taps spans the window of the next even number.
    const float step = static_cast<float>(2 * a) / static_cast<float>(taps + (taps % 2));
    const float phaseStep = step / static_cast<float>(phases);
    const float scale = std::ldexp(1.0f, fractionBits);
    std::vector<float> weights(static_cast<size_t>(taps));
    for (int i = 0; i < phases; ++i) {
        const float offset = phaseStep * static_cast<float>(i);
        float sum = 0.0f;
        for (int j = 0; j < taps; ++j) {
            const float x = step * static_cast<float>(j + 1) - static_cast<float>(a) - offset;
            weights[static_cast<size_t>(j)] = lanczos(x, a);
            sum += weights[static_cast<size_t>(j)];
        }
        // Truncation with the remainders carried along the row keeps the row sum exact.
        float error = 0.0f;
        for (int j = 0; j < taps; ++j) {
            const float scaled = weights[static_cast<size_t>(j)] / sum * scale;
            int32_t value = saturateCast<int32_t>(scaled);
            error += scaled - static_cast<float>(value);
            if (error < -kHalf) {
                value -= 1;
                error += 1.0f;
            } else if (error > kHalf) {
                value += 1;
                error -= 1.0f;
            }
            table[i][j] = value;
        }
    }
}
