#include "platform/ColorTemperature.h"

#include <cmath>
#include <cstring>

namespace {
// Primaries of the screen: chromaticity x, y and luminance.
constexpr double kRedX = 0.678, kRedY = 0.317;
constexpr int kRedL = 1100;
constexpr double kGreenX = 0.169, kGreenY = 0.694;
constexpr int kGreenL = 2230;
constexpr double kBlueX = 0.138, kBlueY = 0.066;
constexpr int kBlueL = 300;
constexpr int kNeutral = 6500;
constexpr int kInverseSteps = 65536;
}  // namespace

const STempXYZ g_tempTalbleXYZ[kColorTempCount] = {
    {2000, 0.5172f, 0.4229f, 0}, {2275, 0.4972f, 0.4182f, 0}, {2500, 0.4771f, 0.4134f, 0},
    {2700, 0.4600f, 0.4104f, 0}, {3000, 0.4370f, 0.4039f, 0}, {3300, 0.4171f, 0.3961f, 0},
    {3700, 0.3947f, 0.3849f, 0}, {4000, 0.3805f, 0.3776f, 0}, {4500, 0.3609f, 0.3634f, 0},
    {5000, 0.3452f, 0.3515f, 0}, {6000, 0.3222f, 0.3316f, 0}, {6500, 0.3136f, 0.3235f, 0},
    {7500, 0.3004f, 0.3102f, 0}, {9200, 0.2862f, 0.2940f, 0}, {10000, 0.2807f, 0.2882f, 0},
};

SColorTempRGB g_colorTempRGB[kColorTempCount] = {};

void Calculation3cj(double& X, double& Y, double& Z, double x, double y, int luminance) {
    const double L = luminance;
    X = L * x / y;
    Y = L;
    Z = L * (1 - x - y) / y;
}

int InitColorTempTalbe() {
    double Xr, Yr, Zr, Xg, Yg, Zg, Xb, Yb, Zb;
    Calculation3cj(Xr, Yr, Zr, kRedX, kRedY, kRedL);
    Calculation3cj(Xg, Yg, Zg, kGreenX, kGreenY, kGreenL);
    Calculation3cj(Xb, Yb, Zb, kBlueX, kBlueY, kBlueL);
    for (int i = 0; i < kColorTempCount; ++i) {
        const double x = g_tempTalbleXYZ[i].x;
        const double y = g_tempTalbleXYZ[i].y;
        const double G = x / y;
        const double H = (1 - x - y) / y;
        const double D = (Yr * H - Zr) / (Zg - Yg * H);
        const double E = (Yb * H - Zb) / (Zg - Yg * H);
        const double P = (Yr * G - Xr) / (Xg - Yg * G);
        const double Q = (Yb * G - Xb) / (Xg - Yg * G);
        const double kB = (P - D) / (E - Q);
        const double kG = E * kB + D;
        double M = 1;
        if (kG > M) {
            M = kG;
        }
        if (kB > M) {
            M = kB;
        }
        g_colorTempRGB[i] = {g_tempTalbleXYZ[i].temperature, static_cast<float>(1 / M),
                             static_cast<float>(kG / M), static_cast<float>(kB / M)};
    }
    return kColorTempCount;
}

int GetColorTempValue(int index) {
    return (index >= 0 && index < kColorTempCount) ? g_colorTempRGB[index].temperature : 0;
}

void CalculationDeltaValue(int temperature, int index, float& dR, float& dG, float& dB) {
    dR = dG = dB = 0;
    if (index < 1 || index >= kColorTempCount) {
        return;
    }
    const SColorTempRGB& hi = g_colorTempRGB[index];
    const SColorTempRGB& lo = g_colorTempRGB[index - 1];
    if (temperature == hi.temperature || temperature < g_colorTempRGB[0].temperature ||
        temperature > g_colorTempRGB[kColorTempCount - 1].temperature) {
        return;
    }
    const float span = static_cast<float>(hi.temperature - lo.temperature);
    const float at = static_cast<float>(temperature - lo.temperature);
    dR = (hi.red - lo.red) / span * at;
    dG = (hi.green - lo.green) / span * at;
    dB = (hi.blue - lo.blue) / span * at;
}

void GetColorTemp(int temperature, float& red, float& green, float& blue) {
    static bool filled = false;
    if (!filled) {
        InitColorTempTalbe();
        filled = true;
    }
    if (temperature == 0 || temperature == kNeutral) {
        red = green = blue = 1.0f;
        return;
    }
    const SColorTempRGB& first = g_colorTempRGB[0];
    const SColorTempRGB& last = g_colorTempRGB[kColorTempCount - 1];
    if (temperature <= first.temperature) {
        red = first.red;
        green = first.green;
        blue = first.blue;
        return;
    }
    if (temperature >= last.temperature) {
        red = last.red;
        green = last.green;
        blue = last.blue;
        return;
    }
    for (int i = 1; i < kColorTempCount; ++i) {
        if (g_colorTempRGB[i].temperature > temperature) {
            float dR, dG, dB;
            CalculationDeltaValue(temperature, i, dR, dG, dB);
            red = g_colorTempRGB[i - 1].red + dR;
            green = g_colorTempRGB[i - 1].green + dG;
            blue = g_colorTempRGB[i - 1].blue + dB;
            return;
        }
    }
}

CGamma::CGamma() {
    std::memset(m_gamma, 0, sizeof(m_gamma));
    std::memset(m_inverse, 0, sizeof(m_inverse));
    std::memset(m_gamma8, 0, sizeof(m_gamma8));
    std::memset(m_inverse8, 0, sizeof(m_inverse8));
}

void CGamma::InitWithGamma(float gamma) {
    m_exponent = gamma;
    MakeGammaTable();
    MakeInvertGammaTable();
    m_ready = 1;
}

void CGamma::MakeGammaTable() {
    for (int i = 0; i < kLevels; ++i) {
        m_gamma[i] = static_cast<float>(std::pow(i / 255.0, static_cast<double>(m_exponent)));
    }
}

void CGamma::MakeInvertGammaTable() {
    for (int i = 0; i < kInverseSize; ++i) {
        const double v =
            std::round(255.0 * std::pow(i / static_cast<double>(kInverseSteps), 1.0 / m_exponent));
        m_inverse[i] = static_cast<unsigned char>(v);
    }
}

uint32_t CGamma::SetGammaTable(const float* table, const int* inverse) {
    if (table == nullptr || inverse == nullptr) {
        return kFailed;
    }
    std::memcpy(m_gamma8, table, sizeof(m_gamma8));
    for (int i = 0; i < kInverseSize; ++i) {
        m_inverse8[i] = static_cast<unsigned char>(inverse[i]);
    }
    m_ready = 1;
    return 0;
}

int CGamma::inverseIndex(float level) {
    if (level > 1.0f) {
        level = 1.0f;
    }
    const long twice = std::lround(2.0 * kInverseSteps * static_cast<double>(level));
    const long k = twice >> 1;
    // An index outside the table (a negative level) reads its last entry.
    return (k < 0 || k > kInverseSteps) ? kInverseSteps : static_cast<int>(k);
}

unsigned char CGamma::InvertGammaTransform(float level) const {
    return m_inverse[inverseIndex(level)];
}

unsigned char CGamma::Get8BitInvertGamma(float level) const {
    return m_inverse8[inverseIndex(level)];
}
