#pragma once

#include <cstdint>

struct tagSBlankTiming {
    uint16_t hBlank = 0;
    uint16_t hFrontPorch = 0;
    uint16_t hSync = 0;
    uint16_t vBlank = 0;
    uint8_t vFrontPorch = 0;
    uint8_t vSync = 0;
    uint8_t polarity = 0;  // 0 both negative, 1 H+ V-, 2 H- V+, 3 both positive
};

// The 128-byte EDID 1.3 base block an LED sending device presents to its source, with the
// screen's resolution as the preferred detailed timing (CVT with reduced blanking).
class CEDIDRaw {
  public:
    static constexpr int kBlockSize = 128;
    static constexpr int kFixedNameType = 119;
    static constexpr double kMaxPixelClock = 160000000.0;

    CEDIDRaw();
    void SetScType(int type) { m_scType = type; }
    void ChangeWH(int width, int height, float refresh, bool extension);
    void Init1p3VersionEdidBaseBlock(int width, int height);
    float CalculateFirstDetailTiming(int width, int height, float refresh);
    float CalFirstDetailTimingByCvt(int width, int height, float refresh);
    float StoreFirstDetailTiming(int width, int height, float refresh, tagSBlankTiming* timing);
    void CalSumCheck();
    static void MatchTimingID(int width, int height, int refresh, int* id);
    static bool IsReslutionOk(int width, int height, float refresh);
    static float CalReslutionPixelFreq(int width, int height, float refresh, bool normalBlanking);
    static void CalCVTtiming(int width, int lines, float refresh, bool interlace, bool reducedBlanking,
                             bool margins, tagSBlankTiming* out);

    const uint8_t* data() const { return m_edid; }

  private:
    int m_scType = 0;
    uint8_t m_edid[kBlockSize];
};
