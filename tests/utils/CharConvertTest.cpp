#include <gtest/gtest.h>

#include <fstream>

#include "platform/CommandRunner.h"
#include "support/TempDeviceRoot.h"
#include "utils/text/CCharConvert.h"

namespace {

// The reference conversion: the iconv tool over a file.
std::string iconvTool(const TempDeviceRoot& root, const std::string& from, const std::string& to,
                      const std::string& text, bool& ok) {
    std::string path = root("/in.txt");
    std::ofstream(path, std::ios::binary) << text;
    platform::RealCommandRunner real;
    platform::CommandOptions opts;
    auto r = real.run({"iconv", "-f", from, "-t", to, path}, opts);
    ok = r.started && r.exitCode == 0;
    return r.output;
}

}  // namespace

TEST(CharConvert, MatchesIconvOnMixedTexts) {
    TempDeviceRoot root;
    const std::string texts[] = {
        "plain ascii 123",
        "\xE4\xB8\xAD\xE6\x96\x87",  // Chinese
        "HDMI1 \xE8\xBE\x93\xE5\x85\xA5 - \xE5\xB1\x8F\xE5\xB9\x95 A",
        "\xE2\x82\xAC price",                                // euro sign, in GBK as 0x80
        "\xEF\xBC\x88\xE5\x85\xA8\xE8\xA7\x92\xEF\xBC\x89",  // full-width brackets
        "",
    };
    for (const auto& utf8 : texts) {
        bool ok = false;
        std::string gbk = iconvTool(root, "UTF-8", "GBK", utf8, ok);
        ASSERT_TRUE(ok) << utf8;
        EXPECT_EQ(CCharConvert::Utf8ToGbk(utf8), gbk) << utf8;
        std::string back = iconvTool(root, "GBK", "UTF-8", gbk, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(CCharConvert::GbkToUtf8(gbk), back) << utf8;
        EXPECT_EQ(back, utf8);
    }
}

TEST(CharConvert, FailuresGiveEmptyTexts) {
    EXPECT_EQ(CCharConvert::GbkToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    EXPECT_EQ(CCharConvert::GbkToUtf8("ab\xD6"), "");            // half a double-byte character
    EXPECT_EQ(CCharConvert::Utf8ToGbk("\xF0\x9F\x98\x80"), "");  // an emoji GBK lacks
    EXPECT_EQ(CCharConvert::Utf8ToGbk("ab\xC3"), "");
    // An embedded NUL ends the text.
    EXPECT_EQ(CCharConvert::Utf8ToGbk(std::string("ab\0cd", 5)), "ab");
    char out[4];
    EXPECT_EQ(CCharConvert::CodeConvert("no-such-charset", "utf-8", out, 0, out, 3), -1);
    // Output capacity too small.
    char in[] = "abcdef";
    char small[4];
    EXPECT_EQ(CCharConvert::CodeConvert("utf-8", "gbk", in, 6, small, 3), -1);
}

TEST(CharConvert, SafeGbkDropsTrailingBytes) {
    EXPECT_EQ(CCharConvert::SafeGbkToUtf8("\xD6\xD0\xD6"), "");  // failed conversion is well-formed empty
    EXPECT_EQ(CCharConvert::SafeGbkToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
}

TEST(CharConvert, Utf8StructureChecks) {
    struct Case {
        std::string text;
        bool valid;
        std::string prefix;
        size_t pieces;
    } cases[] = {
        {"", true, "", 0},
        {"\xC3\x28", false, "", 2},
        {"\xE4\xB8\xAD", true, "\xE4\xB8\xAD", 1},
        {"\xE4", false, "", 1},
        {"\xF5\x80\x80\x80", true, "\xF5\x80\x80\x80", 1},
        {"abc\xE4\xB8", false, "abc", 5},
        {"\x80"
         "a",
         false, "", 2},
        {"a\xC3\xA9\xE4\xB8\xAD", true, "a\xC3\xA9\xE4\xB8\xAD", 3},
        {"a\xF8z", false, "a", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCharConvert::isUTF8Valid(c.text), c.valid) << c.text;
        EXPECT_EQ(CCharConvert::safeGetUtf8(c.text), c.prefix) << c.text;
        auto pieces = CCharConvert::utf8Group(c.text);
        EXPECT_EQ(pieces.size(), c.pieces) << c.text;
        std::string joined;
        for (auto& p : pieces) {
            joined += p;
        }
        EXPECT_EQ(joined, c.text);
    }
}
