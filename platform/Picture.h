#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The small part of a 2D graphics library the service needs: decode PNG and JPEG into 32-bit
// pixels, encode JPEG, and draw one bitmap into another (unscaled, or scaled with nearest-pixel
// sampling, the library default the pictures were tuned with). Over libpng and libjpeg-turbo.
namespace platform::gfx {

// 32-bit pixels, bytes red, green, blue, alpha in memory (alpha as decoded, not premultiplied).
// Pixel (x, y) is the word at index y * width + x. The pixel store is shared between copies, so
// "a copy of the same size" costs nothing.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::shared_ptr<std::vector<uint32_t>> pixels;

    bool empty() const { return width <= 0 || height <= 0 || !pixels; }
    // A zero-filled (transparent) bitmap; empty when a side is not positive.
    static Bitmap allocate(int width, int height);
    uint32_t* data() const { return pixels ? pixels->data() : nullptr; }
};

constexpr uint32_t packRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
}

struct RectF {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// PNG or JPEG, told apart by their signatures. False (output unchanged) for anything else.
bool decodeImage(const uint8_t* data, size_t length, Bitmap& out);
// JPEG with 4:2:0 chroma subsampling; alpha is ignored.
bool encodeJpeg(const Bitmap& bitmap, int quality, std::vector<uint8_t>& out);
// PNG with alpha (thumbnails that keep transparency).
bool encodePng(const Bitmap& bitmap, std::vector<uint8_t>& out);

// Draws into a bitmap. A destination pixel is covered when its centre lies inside the target
// rectangle; each covered pixel takes the nearest source pixel. The source replaces what is there
// (the service only draws into fresh transparent bitmaps, where source-over gives the same).
class Canvas {
  public:
    explicit Canvas(Bitmap& target) : m_target(target) {}
    // The whole source, unscaled, with its top-left corner at (x, y); clipped at the edges.
    void drawImage(const Bitmap& source, int x, int y);
    // The source rectangle (strict: never samples outside it) into the destination rectangle.
    void drawImageRect(const Bitmap& source, const RectF& sourceRect, const RectF& destination);

  private:
    Bitmap& m_target;
};

}  // namespace platform::gfx
