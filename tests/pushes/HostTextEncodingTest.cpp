// Texts of a host frame are converted from the frame's encoding (text flag bit 0) to the one the
// handler wants.
#include <gtest/gtest.h>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "hostlink/HostFrameBuilder.h"

namespace {

class TextHandler : public CHostToArmFrame00 {
  public:
    TextHandler() : CHostToArmFrame00("TextHandler") {}
    FrameList localProcess() override { return {}; }
};

}  // namespace

TEST(HostTextEncoding, FrameTextsAreConvertedToTheWantedEncoding) {
    const std::string gbk = "\xD6\xD0";           // one Chinese character in GBK
    const std::string utf8 = "\xE4\xB8\xAD";      // the same in UTF-8
    const std::string brokenUtf8 = "ab\xE4\xB8";  // cut in the middle of a character
    struct Case {
        uint8_t frameEncoding;
        EncodeMode target;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {0, EncodeMode_GBK, gbk, gbk},          {0, EncodeMode_UTF8, gbk, utf8},
        {1, EncodeMode_GBK, utf8, gbk},         {1, EncodeMode_UTF8, utf8, utf8},
        {1, EncodeMode_UTF8, brokenUtf8, "ab"}, {0, EncodeMode_UTF8, "\xD6", ""},  // half a GBK character
    };
    TextHandler handler;
    for (const auto& c : cases) {
        HostFrame f;
        f.command = 0x0002;
        f.textFlags = c.frameEncoding;
        handler.setFrameWrapper(f.wrapper());
        EXPECT_EQ(handler.getEncodingString(c.text, c.target), c.expected)
            << int(c.frameEncoding) << " -> " << int(c.target);
    }
    // A fixed-size field is read up to its first zero byte.
    HostFrame f;
    f.command = 0x0002;
    f.textFlags = 0;
    handler.setFrameWrapper(f.wrapper());
    const uint8_t field[8] = {0xD6, 0xD0, 0, 'x', 'y', 0, 0, 0};
    EXPECT_EQ(handler.getEncodingString(field, sizeof(field), EncodeMode_UTF8), utf8);
    const uint8_t full[2] = {0xD6, 0xD0};
    EXPECT_EQ(handler.getEncodingString(full, sizeof(full), EncodeMode_UTF8), utf8) << "no zero byte";
}
