#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "module/toFpgaFrame/ScalerCoefficients.h"
#include "module/toFpgaFrame/VideoIdentificationCode.h"

namespace {

using Table = std::array<std::array<int32_t, 4>, 16>;

Table lanczosTable() {
    Table t{};
    int32_t* rows[16];
    for (int i = 0; i < 16; ++i) {
        rows[i] = t[static_cast<size_t>(i)].data();
    }
    generate_lanczos_coefficients(rows, scalerCoefficients::kTaps, scalerCoefficients::kPhases,
                                  scalerCoefficients::kLanczosA, scalerCoefficients::kFractionBits);
    return t;
}

}  // namespace

TEST(ScalerCoefficients, LanczosRowsOfTheScalerTable) {
    const Table t = lanczosTable();
    for (size_t p = 0; p < t.size(); ++p) {
        EXPECT_EQ(t[p][0] + t[p][1] + t[p][2] + t[p][3], 1024) << "phase " << p;
    }
    EXPECT_EQ(t[0], (std::array<int32_t, 4>{0, 1024, 0, 0}));
    EXPECT_EQ(t[1], (std::array<int32_t, 4>{-36, 1015, 46, -1}));
    EXPECT_EQ(t[4], (std::array<int32_t, 4>{-86, 890, 238, -18}));
    EXPECT_EQ(t[8], (std::array<int32_t, 4>{-64, 576, 576, -64}));
    EXPECT_EQ(t[15], (std::array<int32_t, 4>{-1, 46, 1015, -36}));
    // Row 16 - p mirrors row p.
    for (size_t p = 1; p < 16; ++p) {
        for (size_t j = 0; j < 4; ++j) {
            EXPECT_EQ(t[p][j], t[16 - p][3 - j]) << p << "," << j;
        }
    }
}

TEST(ScalerCoefficients, NoTapsWritesNothing) {
    int32_t row[4] = {7, 7, 7, 7};
    int32_t* rows[1] = {row};
    generate_lanczos_coefficients(rows, 0, 1, 2, 10);
    EXPECT_EQ(row[0], 7);
    // An odd tap count spans the next even count's window; rows still sum to one.
    int32_t three[16][3];
    int32_t* rows3[16];
    for (int i = 0; i < 16; ++i) {
        rows3[i] = three[i];
    }
    generate_lanczos_coefficients(rows3, 3, 16, 2, 10);
    for (auto& r : three) {
        EXPECT_EQ(r[0] + r[1] + r[2], 1024);
    }
}

TEST(VideoIdentificationCode, SizesAndRates) {
    struct Case {
        int w, h;
        float rate;
        int vic;
    };
    const Case cases[] = {
        {1920, 1080, 59.94f, 16},  {1920, 1080, 59.95f, 16},
        {1920, 1080, 59.5f, 16},   {1920, 1080, 60.5f, 0},
        {3840, 2160, 29.97f, 95},  {1920, 1200, 60.0f, 0},
        {720, 576, 50.0f, 17},     {1280, 720, 47.952f, 108},
        {720, 480, 60.0f, 2},      {1280, 720, 60.0f, 4},
        {4096, 2160, 23.976f, 98}, {1920, 1080, 119.88f, 63},
        {1920, 1080, 99.9f, 64},   {1920, 1080, 24.0f, 32},
        {3840, 2160, 48.0f, 114},  {1920, 1080, std::numeric_limits<float>::quiet_NaN(), 0},
        {1920, 1080, 1.0e30f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetVICFromVideoTiming(c.w, c.h, c.rate), c.vic) << c.w << "x" << c.h << "@" << c.rate;
    }
}
