#pragma once

#include <cstdint>

#include "platform/Picture.h"
#include "utils/picture/IAbsPictureHandle.h"

// The service's picture: a 32-bit bitmap (bytes red, green, blue, alpha) drawn and coded by the
// platform's 2D graphics layer.
class CSkiaPicture : public IAbsPictureHandle {
  public:
    // Bands of the whole-picture packing, one thread each.
    static constexpr unsigned kPackThreads = 8;
    static constexpr int kJpegQuality = 100;

    CSkiaPicture() = default;
    explicit CSkiaPicture(platform::gfx::Bitmap bitmap);

    bool loadImage(const std::string& path) override;
    bool loadImage(unsigned char* data, int length) override;
    bool saveImage(const std::string& path) override;
    unsigned int GetPicPixelRGB(int x, int y) const override;
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int getImageChannels() override { return 3; }
    bool isDataVaild() override { return m_width > 0 && m_height > 0; }
    std::shared_ptr<IAbsPictureHandle> ScaleProcess(const int& width, const int& height) override;
    std::shared_ptr<IAbsPictureHandle> ScaleProcess(double factor) override;
    std::shared_ptr<IAbsPictureHandle> TileProcess(const int& width, const int& height) override;
    std::shared_ptr<IAbsPictureHandle> proportionalStretching(const int& width, const int& height) override;
    std::shared_ptr<IAbsPictureHandle> crop(const int& x, const int& y, const int& width,
                                            const int& height) override;
    bool MultiThreadingReadPicData(unsigned int width, unsigned int firstPixel, unsigned int firstRow,
                                   unsigned int endRow, unsigned char* output, unsigned char format) override;
    bool MultiThreadingReadPicData(unsigned int width, unsigned int height, unsigned char* output,
                                   unsigned char format) override;

    const platform::gfx::Bitmap& bitmap() const { return m_bitmap; }

  private:
    void setBitmap(platform::gfx::Bitmap bitmap);
    std::shared_ptr<IAbsPictureHandle> shared() const;

    platform::gfx::Bitmap m_bitmap;
    int32_t m_width = 0;
    int32_t m_height = 0;
    const uint32_t* m_pixels = nullptr;
};
