#pragma once

#include <cstdint>

struct STempXYZ {
    int temperature;
    float x;
    float y;
    float unused;
};
struct SColorTempRGB {
    int temperature;
    float red;
    float green;
    float blue;
};

constexpr int kColorTempCount = 15;
extern const STempXYZ g_tempTalbleXYZ[kColorTempCount];
extern SColorTempRGB g_colorTempRGB[kColorTempCount];

void Calculation3cj(double& X, double& Y, double& Z, double x, double y, int luminance);
int InitColorTempTalbe();
int GetColorTempValue(int index);
void CalculationDeltaValue(int temperature, int index, float& dR, float& dG, float& dB);
void GetColorTemp(int temperature, float& red, float& green, float& blue);

// A gamma curve and its inverse as lookup tables, computed from an exponent or loaded.
class CGamma {
  public:
    static constexpr int kLevels = 256;
    static constexpr int kInverseSize = 65537;
    static constexpr uint32_t kFailed = 0x80000008;

    CGamma();
    void InitWithGamma(float gamma);
    void MakeGammaTable();
    void MakeInvertGammaTable();
    uint32_t SetGammaTable(const float* table, const int* inverse);
    float GammaTransform(unsigned char level) const { return m_gamma[level]; }
    float Get8BitGamma(unsigned char level) const { return m_gamma8[level]; }
    unsigned char InvertGammaTransform(float level) const;
    unsigned char Get8BitInvertGamma(float level) const;
    int IsReady() const { return m_ready; }
    unsigned char InverseEntry(int k) const { return m_inverse[k]; }

  private:
    static int inverseIndex(float level);
    float m_gamma[kLevels];
    unsigned char m_inverse[kInverseSize];
    float m_gamma8[kLevels];
    unsigned char m_inverse8[kInverseSize];
    float m_exponent = 0.0f;
    int m_ready = 0;
};
