#include "utils/picture/CSkiaPicture.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "runtime/log/CLog.h"
#include "utils/file/CFileHandler.h"

using platform::gfx::Bitmap;
using platform::gfx::Canvas;
using platform::gfx::RectF;

namespace {

constexpr double kUnitScaleTolerance = 0.01;
constexpr double kMax8Bit = 255.0;
constexpr double kMax10Bit = 1023.0;
constexpr double kMax12Bit = 4095.0;
constexpr unsigned kFormatBgr = 0;
constexpr unsigned kFormat10Bit = 1;
constexpr unsigned kFormat12Bit = 2;
constexpr size_t kBytesBgr = 3;
constexpr size_t kBytes10Bit = 4;
constexpr size_t kBytes12Bit = 5;

RectF fullRect(const Bitmap& b) {
    return RectF{0, 0, static_cast<float>(b.width), static_cast<float>(b.height)};
}

std::shared_ptr<IAbsPictureHandle> make(Bitmap b) {
    return std::make_shared<CSkiaPicture>(std::move(b));
}

}  // namespace

CSkiaPicture::CSkiaPicture(Bitmap bitmap) {
    setBitmap(std::move(bitmap));
}

void CSkiaPicture::setBitmap(Bitmap bitmap) {
    m_bitmap = std::move(bitmap);
    m_width = m_bitmap.empty() ? 0 : m_bitmap.width;
    m_height = m_bitmap.empty() ? 0 : m_bitmap.height;
    m_pixels = m_bitmap.data();
}

std::shared_ptr<IAbsPictureHandle> CSkiaPicture::shared() const {
    return make(m_bitmap);
}

bool CSkiaPicture::loadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bitmap decoded;
    if (!in.good() && !in.eof()) {
        data.clear();
    }
    if (!platform::gfx::decodeImage(data.data(), data.size(), decoded)) {
        spdlog::error("Failed to decode image {}:{} path:{}", "loadImage", __LINE__, path);
        return false;
    }
    setBitmap(decoded);
    return true;
}

bool CSkiaPicture::loadImage(unsigned char* data, int length) {
    Bitmap decoded;
    if (data == nullptr || length <= 0 ||
        !platform::gfx::decodeImage(data, static_cast<size_t>(length), decoded)) {
        spdlog::error("Failed to decode image {}:{}", "loadImage", __LINE__);
        return false;
    }
    setBitmap(decoded);
    return true;
}

bool CSkiaPicture::saveImage(const std::string& path) {
    if (m_bitmap.empty()) {
        spdlog::error("peekPixels failed, {}:{}", "saveImage", __LINE__);
        return false;
    }
    std::vector<uint8_t> jpeg;
    if (!platform::gfx::encodeJpeg(m_bitmap, kJpegQuality, jpeg) ||
        !platform::writeFileAtomic(
            path, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()))) {
        spdlog::error("save to file failed, {}:{}", "saveImage", __LINE__);
        return false;
    }
    CFileHandler::SyncFile(path);
    return true;
}

unsigned int CSkiaPicture::GetPicPixelRGB(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels == nullptr) {
        spdlog::error("{}:{} Pixel coordinates are out of bounds. x{} y{} w{} h{}", "GetPicPixelRGB",
                      __LINE__, x, y, m_width, m_height);
        return 0;
    }
    uint32_t word = m_pixels[static_cast<size_t>(y) * m_width + x];
    uint32_t r = word & 0xFF;
    uint32_t g = (word >> 8) & 0xFF;
    uint32_t b = (word >> 16) & 0xFF;
    uint32_t a = (word >> 24) & 0xFF;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::shared_ptr<IAbsPictureHandle> CSkiaPicture::ScaleProcess(const int& width, const int& height) {
    if (width == m_width && height == m_height) {
        return shared();
    }
    Bitmap out = Bitmap::allocate(width, height);
    Canvas(out).drawImageRect(m_bitmap, fullRect(m_bitmap), fullRect(out));
    return make(out);
}

std::shared_ptr<IAbsPictureHandle> CSkiaPicture::ScaleProcess(double factor) {
    if (std::fabs(factor - 1.0) < kUnitScaleTolerance) {
        return shared();
    }
    Bitmap out = Bitmap::allocate(static_cast<int>(m_width * factor), static_cast<int>(m_height * factor));
    Canvas(out).drawImageRect(m_bitmap, fullRect(m_bitmap), fullRect(out));
    return make(out);
}

std::shared_ptr<IAbsPictureHandle> CSkiaPicture::TileProcess(const int& width, const int& height) {
    if (width == m_width && height == m_height) {
        return shared();
    }
    Bitmap out = Bitmap::allocate(width, height);
    // An empty source would never advance the tiling.
    if (m_width > 0 && m_height > 0) {
        Canvas canvas(out);
        for (int x = 0; x < width; x += m_width) {
            for (int y = 0; y < height; y += m_height) {
                canvas.drawImage(m_bitmap, x, y);
            }
        }
    }
    return make(out);
}

std::shared_ptr<IAbsPictureHandle> CSkiaPicture::proportionalStretching(const int& width, const int& height) {
    if (width == m_width && height == m_height) {
        return shared();
    }
    Bitmap out = Bitmap::allocate(width, height);
    if (m_width > 0 && m_height > 0) {
        double scale = std::min(static_cast<double>(width) / m_width, static_cast<double>(height) / m_height);
        int scaledWidth = static_cast<int>(scale * m_width);
        int scaledHeight = static_cast<int>(scale * m_height);
        float left = static_cast<float>(width - scaledWidth) * 0.5f;
        float top = static_cast<float>(height - scaledHeight) * 0.5f;
        Canvas(out).drawImageRect(
            m_bitmap, fullRect(m_bitmap),
            RectF{left, top, left + static_cast<float>(scaledWidth), top + static_cast<float>(scaledHeight)});
    }
    return make(out);
}

std::shared_ptr<IAbsPictureHandle> CSkiaPicture::crop(const int& x, const int& y, const int& width,
                                                      const int& height) {
    if (x == 0 && y == 0 && width == m_width && height == m_height) {
        return shared();
    }
    if (x > m_width || y > m_height || x < 0 || y < 0) {
        return std::make_shared<CSkiaPicture>();
    }
    int w = std::min(width, m_width - x);
    int h = std::min(height, m_height - y);
    Bitmap out = Bitmap::allocate(w, h);
    Canvas(out).drawImageRect(m_bitmap,
                              RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                                    static_cast<float>(y + h)},
                              fullRect(out));
    return make(out);
}

bool CSkiaPicture::MultiThreadingReadPicData(unsigned int width, unsigned int firstPixel,
                                             unsigned int firstRow, unsigned int endRow,
                                             unsigned char* output, unsigned char format) {
    for (unsigned r = firstRow; r < endRow; ++r) {
        for (unsigned c = 0; c < width; ++c) {
            size_t i = firstPixel + static_cast<size_t>(r - firstRow) * width + c;
            uint32_t px = GetPicPixelRGB(static_cast<int>(c), static_cast<int>(r));
            uint32_t red = (px >> 16) & 0xFF;
            uint32_t green = (px >> 8) & 0xFF;
            uint32_t blue = px & 0xFF;
            if (format == kFormatBgr) {
                unsigned char* o = output + i * kBytesBgr;
                o[0] = static_cast<unsigned char>(blue);
                o[1] = static_cast<unsigned char>(green);
                o[2] = static_cast<unsigned char>(red);
            } else if (format == kFormat10Bit) {
                auto to10 = [](uint32_t v) { return static_cast<uint32_t>(v / kMax8Bit * kMax10Bit); };
                uint32_t word = to10(blue) | (to10(green) << 10) | (to10(red) << 20);
                unsigned char* o = output + i * kBytes10Bit;
                for (size_t k = 0; k < kBytes10Bit; ++k) {
                    o[k] = static_cast<unsigned char>(word >> (8 * k));
                }
            } else if (format == kFormat12Bit) {
                auto to12 = [](uint64_t v) { return static_cast<uint64_t>(v / kMax8Bit * kMax12Bit); };
                uint64_t value = to12(blue) | (to12(green) << 12) | (to12(red) << 24);
                unsigned char* o = output + i * kBytes12Bit;
                for (size_t k = 0; k < kBytes12Bit; ++k) {
                    o[k] = static_cast<unsigned char>(value >> (8 * k));
                }
            }
        }
    }
    return true;
}

bool CSkiaPicture::MultiThreadingReadPicData(unsigned int width, unsigned int height, unsigned char* output,
                                             unsigned char format) {
    unsigned band = height / kPackThreads;
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < kPackThreads; ++k) {
        unsigned first = k * band;
        unsigned end = (k + 1 == kPackThreads) ? height : (k + 1) * band;
        unsigned firstPixel = width * k * band;
        auto work = [=] {
            try {
                MultiThreadingReadPicData(width, firstPixel, first, end, output, format);
            } catch (const std::exception& e) {
                spdlog::error("CSkiaPicture packing band {} failed: {}", k, e.what());
            }
        };
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            work();  // no thread to be had: pack the band here
        }
    }
    // Joining keeps the caller's buffer alive until every band is written.
    for (auto& t : threads) {
        t.join();
    }
    spdlog::info("all Thread done");
    return true;
}
