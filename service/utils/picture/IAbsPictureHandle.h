#pragma once

#include <memory>
#include <string>

// The picture object passed between the picture-handling features (background images, OSD
// pictures, station logos, thumbnails). Operations that make a new picture never change the source.
class IAbsPictureHandle {
  public:
    virtual ~IAbsPictureHandle() = default;

    virtual bool loadImage(const std::string& path) = 0;
    // The bytes are used in place during the call.
    virtual bool loadImage(unsigned char* data, int length) = 0;
    // Always JPEG at quality 100, whatever the extension.
    virtual bool saveImage(const std::string& path) = 0;
    // alpha << 24 | red << 16 | green << 8 | blue; 0 outside the picture.
    virtual unsigned int GetPicPixelRGB(int x, int y) const = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int getImageChannels() = 0;
    virtual bool isDataVaild() = 0;
    virtual std::shared_ptr<IAbsPictureHandle> ScaleProcess(const int& width, const int& height) = 0;
    virtual std::shared_ptr<IAbsPictureHandle> ScaleProcess(double factor) = 0;
    virtual std::shared_ptr<IAbsPictureHandle> TileProcess(const int& width, const int& height) = 0;
    virtual std::shared_ptr<IAbsPictureHandle> proportionalStretching(const int& width,
                                                                      const int& height) = 0;
    virtual std::shared_ptr<IAbsPictureHandle> crop(const int& x, const int& y, const int& width,
                                                    const int& height) = 0;
    // Rows [firstRow, endRow) packed into output from pixel index firstPixel on; formats: 0 BGR
    // bytes, 1 10-bit LE word, 2 12-bit LE 40-bit value.
    virtual bool MultiThreadingReadPicData(unsigned int width, unsigned int firstPixel, unsigned int firstRow,
                                           unsigned int endRow, unsigned char* output,
                                           unsigned char format) = 0;
    // The whole picture (width x height pixels) packed into output by eight threads.
    virtual bool MultiThreadingReadPicData(unsigned int width, unsigned int height, unsigned char* output,
                                           unsigned char format) = 0;
};
