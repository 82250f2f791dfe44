#include "platform/Picture.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace platform::gfx {
namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr int kRgbComponents = 3;
constexpr uint8_t kOpaque = 0xFF;
// Decoded sizes above this are refused: a hostile header must not make us allocate gigabytes.
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

bool hasPrefix(const uint8_t* data, size_t length, const uint8_t* sig, size_t sigLength) {
    return length >= sigLength && std::memcmp(data, sig, sigLength) == 0;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

bool decodeJpeg(const uint8_t* data, size_t length, Bitmap& out) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    // Locals touched after setjmp live in the bitmap object.
    Bitmap result;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (static_cast<uint64_t>(cinfo.output_width) * cinfo.output_height > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    result = Bitmap::allocate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(result.data() + static_cast<size_t>(cinfo.output_scanline) *
                                                                      cinfo.output_width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out = result;
    return true;
}

bool decodePng(const uint8_t* data, size_t length, Bitmap& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        return false;
    }
    if (static_cast<uint64_t>(image.width) * image.height > kMaxPixels) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    Bitmap result = Bitmap::allocate(static_cast<int>(image.width), static_cast<int>(image.height));
    if (result.empty() || !png_image_finish_read(&image, nullptr, result.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out = result;
    return true;
}

}  // namespace

Bitmap Bitmap::allocate(int width, int height) {
    Bitmap b;
    if (width <= 0 || height <= 0) {
        return b;
    }
    b.width = width;
    b.height = height;
    b.pixels = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(width) * height, 0u);
    return b;
}

bool decodeImage(const uint8_t* data, size_t length, Bitmap& out) {
    if (data == nullptr) {
        return false;
    }
    if (hasPrefix(data, length, kPngSignature, sizeof(kPngSignature))) {
        return decodePng(data, length, out);
    }
    if (hasPrefix(data, length, kJpegSignature, sizeof(kJpegSignature))) {
        return decodeJpeg(data, length, out);
    }
    return false;
}

bool encodeJpeg(const Bitmap& bitmap, int quality, std::vector<uint8_t>& out) {
    if (bitmap.empty()) {
        return false;
    }
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPLE> row(static_cast<size_t>(bitmap.width) * kRgbComponents);
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.width);
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.height);
    cinfo.input_components = kRgbComponents;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);  // 4:2:0 subsampling
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const uint32_t* px = bitmap.data();
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* src = px + static_cast<size_t>(cinfo.next_scanline) * bitmap.width;
        for (int x = 0; x < bitmap.width; ++x) {
            row[x * kRgbComponents] = static_cast<JSAMPLE>(src[x] & 0xFF);
            row[x * kRgbComponents + 1] = static_cast<JSAMPLE>((src[x] >> 8) & 0xFF);
            row[x * kRgbComponents + 2] = static_cast<JSAMPLE>((src[x] >> 16) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

bool encodePng(const Bitmap& bitmap, std::vector<uint8_t>& out) {
    if (bitmap.empty()) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.data(), 0, nullptr)) {
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.data(), 0, nullptr)) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

void Canvas::drawImage(const Bitmap& source, int x, int y) {
    drawImageRect(source, RectF{0, 0, static_cast<float>(source.width), static_cast<float>(source.height)},
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + source.width),
                        static_cast<float>(y + source.height)});
}

void Canvas::drawImageRect(const Bitmap& source, const RectF& src, const RectF& dst) {
    if (source.empty() || m_target.empty() || dst.right <= dst.left || dst.bottom <= dst.top ||
        src.right <= src.left || src.bottom <= src.top) {
        return;
    }
    // Covered pixels: centre inside [left, right).
    int x0 = std::max(0, static_cast<int>(std::ceil(dst.left - 0.5f)));
    int x1 = std::min(m_target.width, static_cast<int>(std::ceil(dst.right - 0.5f)));
    int y0 = std::max(0, static_cast<int>(std::ceil(dst.top - 0.5f)));
    int y1 = std::min(m_target.height, static_cast<int>(std::ceil(dst.bottom - 0.5f)));
    double sx = (static_cast<double>(src.right) - src.left) / (static_cast<double>(dst.right) - dst.left);
    double sy = (static_cast<double>(src.bottom) - src.top) / (static_cast<double>(dst.bottom) - dst.top);
    // Strict source rectangle: clamp to its pixels.
    int srcMinX = std::max(0, static_cast<int>(std::floor(src.left)));
    int srcMaxX = std::min(source.width, static_cast<int>(std::ceil(src.right))) - 1;
    int srcMinY = std::max(0, static_cast<int>(std::floor(src.top)));
    int srcMaxY = std::min(source.height, static_cast<int>(std::ceil(src.bottom))) - 1;
    if (srcMaxX < srcMinX || srcMaxY < srcMinY) {
        return;
    }
    const uint32_t* in = source.data();
    uint32_t* out = m_target.data();
    for (int y = y0; y < y1; ++y) {
        int syPix = static_cast<int>(std::floor(src.top + (y + 0.5 - dst.top) * sy));
        syPix = std::clamp(syPix, srcMinY, srcMaxY);
        for (int x = x0; x < x1; ++x) {
            int sxPix = static_cast<int>(std::floor(src.left + (x + 0.5 - dst.left) * sx));
            sxPix = std::clamp(sxPix, srcMinX, srcMaxX);
            out[static_cast<size_t>(y) * m_target.width + x] =
                in[static_cast<size_t>(syPix) * source.width + sxPix];
        }
    }
}

}  // namespace platform::gfx
