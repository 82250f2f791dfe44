#include <gtest/gtest.h>

#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/CommandRunner.h"
#include "platform/Picture.h"
#include "support/TempDeviceRoot.h"
#include "utils/picture/CSkiaPicture.h"

using platform::gfx::Bitmap;
using platform::gfx::packRGBA;

namespace {

// Each pixel a different colour: red = x, green = y, blue = x + y, opaque.
Bitmap gradient(int w, int h) {
    Bitmap b = Bitmap::allocate(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b.data()[y * w + x] =
                packRGBA(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y), 0xFF);
        }
    }
    return b;
}

std::shared_ptr<CSkiaPicture> picture(int w, int h) {
    return std::make_shared<CSkiaPicture>(gradient(w, h));
}

bool opaqueAt(IAbsPictureHandle& p, int x, int y) {
    return (p.GetPicPixelRGB(x, y) >> 24) == 0xFF;
}

}  // namespace

TEST(Picture, LoadsPngAndJpegAndSavesJpegThatIdentifyReads) {
    TempDeviceRoot root;
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::gfx::encodePng(gradient(37, 21), png));
    CSkiaPicture pic;
    EXPECT_FALSE(pic.isDataVaild());
    ASSERT_TRUE(pic.loadImage(png.data(), static_cast<int>(png.size())));
    EXPECT_EQ(pic.GetWidth(), 37);
    EXPECT_EQ(pic.GetHeight(), 21);
    EXPECT_EQ(pic.GetPicPixelRGB(3, 5), 0xFF000000u | (3u << 16) | (5u << 8) | 8u);
    EXPECT_EQ(pic.getImageChannels(), 3);

    std::string jpg = root("/pics/out.png");  // the extension does not pick the format
    ASSERT_TRUE(pic.saveImage(jpg));
    platform::RealCommandRunner real;
    auto r = real.run({"identify", "-format", "%m %w %h", jpg});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "JPEG 37 21");
    CSkiaPicture back;
    ASSERT_TRUE(back.loadImage(jpg));
    EXPECT_EQ(back.GetWidth(), 37);

    root.writeFile("/not.png", "hello, not a picture");
    EXPECT_FALSE(back.loadImage(root("/not.png")));
    EXPECT_EQ(back.GetWidth(), 37);  // keeps its picture
    CSkiaPicture empty;
    EXPECT_FALSE(empty.saveImage(root("/e.jpg")));
    EXPECT_EQ(empty.GetPicPixelRGB(0, 0), 0u);
    EXPECT_EQ(pic.GetPicPixelRGB(37, 0), 0u);
}

TEST(Picture, ScalingSizesAndSharing) {
    auto p = picture(101, 51);
    auto same = p->ScaleProcess(1.005);
    EXPECT_EQ(static_cast<CSkiaPicture&>(*same).bitmap().pixels, p->bitmap().pixels);
    auto half = p->ScaleProcess(0.5);
    EXPECT_EQ(half->GetWidth(), 50);
    EXPECT_EQ(half->GetHeight(), 25);
    EXPECT_EQ(half->GetPicPixelRGB(0, 0), p->GetPicPixelRGB(1, 1));  // nearest pixel of the centre
    auto big = p->ScaleProcess(202, 102);
    EXPECT_EQ(big->GetPicPixelRGB(3, 3), p->GetPicPixelRGB(1, 1));
    EXPECT_EQ(p->ScaleProcess(101, 51)->GetWidth(), 101);
}

TEST(Picture, LetterBoxCropAndTile) {
    auto p = picture(100, 50);
    auto box = p->proportionalStretching(200, 200);
    ASSERT_EQ(box->GetWidth(), 200);
    EXPECT_FALSE(opaqueAt(*box, 0, 49));
    EXPECT_TRUE(opaqueAt(*box, 0, 50));
    EXPECT_TRUE(opaqueAt(*box, 199, 149));
    EXPECT_FALSE(opaqueAt(*box, 199, 150));
    EXPECT_EQ(box->GetPicPixelRGB(0, 50), p->GetPicPixelRGB(0, 0));

    auto c = p->crop(90, 0, 50, 50);
    EXPECT_EQ(c->GetWidth(), 10);
    EXPECT_EQ(c->GetHeight(), 50);
    EXPECT_EQ(c->GetPicPixelRGB(0, 7), p->GetPicPixelRGB(90, 7));
    auto p2 = picture(100, 100);
    EXPECT_FALSE(p2->crop(101, 0, 50, 50)->isDataVaild());

    auto t = picture(3, 2)->TileProcess(7, 5);
    EXPECT_EQ(t->GetPicPixelRGB(6, 4), picture(3, 2)->GetPicPixelRGB(0, 0));
    EXPECT_EQ(t->GetPicPixelRGB(4, 3), picture(3, 2)->GetPicPixelRGB(1, 1));
    auto fromEmpty = std::make_shared<CSkiaPicture>()->TileProcess(4, 4);
    EXPECT_EQ(fromEmpty->GetWidth(), 4);
}

TEST(Picture, PackingFormatsAndBands) {
    Bitmap b = Bitmap::allocate(2, 1);
    b.data()[0] = packRGBA(0xFF, 0xFF, 0xFF, 0xFF);
    b.data()[1] = packRGBA(128, 0, 1, 0xFF);
    CSkiaPicture white(b);
    std::vector<unsigned char> out(2 * 5, 0xEE);
    white.MultiThreadingReadPicData(2, 1, out.data(), 0);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 6),
              (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 1, 0, 128}));
    white.MultiThreadingReadPicData(2, 1, out.data(), 1);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 4),
              (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0x3F}));
    // red 128 -> 513 in bits 20..29, blue 1 -> 4
    uint32_t w = out[4] | (out[5] << 8) | (out[6] << 16) | (static_cast<uint32_t>(out[7]) << 24);
    EXPECT_EQ(w, (513u << 20) | 4u);
    white.MultiThreadingReadPicData(2, 1, out.data(), 2);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 5),
              (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
    uint64_t v = 0;
    for (int k = 0; k < 5; ++k) {
        v |= static_cast<uint64_t>(out[5 + k]) << (8 * k);
    }
    EXPECT_EQ(v, (2055ull << 24) | 16ull);

    // Height below 8: band 7 packs every row; a larger picture matches the single-range form.
    auto small = picture(5, 3);
    std::vector<unsigned char> a(5 * 3 * 3), r(5 * 3 * 3);
    small->MultiThreadingReadPicData(5, 3, a.data(), 0);
    small->MultiThreadingReadPicData(5, 0, 0, 3, r.data(), 0);
    EXPECT_EQ(a, r);
    auto tall = picture(9, 37);
    std::vector<unsigned char> x(9 * 37 * 5), y(9 * 37 * 5);
    tall->MultiThreadingReadPicData(9, 37, x.data(), 2);
    tall->MultiThreadingReadPicData(9, 0, 0, 37, y.data(), 2);
    EXPECT_EQ(x, y);
    // Unknown format writes nothing.
    std::vector<unsigned char> none(4, 0xEE);
    white.MultiThreadingReadPicData(2, 1, none.data(), 7);
    EXPECT_EQ(none, std::vector<unsigned char>(4, 0xEE));
}
