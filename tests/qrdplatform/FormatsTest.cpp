#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "OutsideReader.h"
#include "calibration/Crc32Turn.h"
#include "platform/AES.h"
#include "platform/BacCrypt.h"
#include "platform/MassiveBuf.h"
#include "platform/XmlElement.h"

namespace {

std::string hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Aes, MatchesOpensslEcbAndRoundTrips) {
    const char* key = "Qx7!pL0#vB2$mN9&";
    CAES aes;
    ASSERT_EQ(aes.SetKey(key), 0u);
    std::vector<uint8_t> plain(32);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    std::copy(plain.begin(), plain.begin() + 16, plain.begin() + 16);  // two equal blocks
    auto data = plain;
    ASSERT_EQ(aes.Aes(reinterpret_cast<char*>(data.data()), 32), 0u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 16),
              std::vector<uint8_t>(data.begin() + 16, data.end()))
        << "blocks are enciphered independently";

    OutsideReader reader;
    const std::string out = reader.path("cipher.bin");
    const auto r = reader.run({"openssl", "enc", "-aes-128-ecb", "-nopad", "-K",
                               hex(reinterpret_cast<const uint8_t*>(key), 16), "-in",
                               reader.file("plain.bin", plain), "-out", out});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readAll(out), data);

    ASSERT_EQ(aes.DeAes(reinterpret_cast<char*>(data.data()), 32), 0u);
    EXPECT_EQ(data, plain);
}

TEST(Aes, RefusesBadLengthsAndKeepsTheOldKey) {
    CAES aes;
    ASSERT_EQ(aes.SetKey("0123456789abcdef"), 0u);
    EXPECT_EQ(aes.SetKey("0123456789abcdef01234567"), 0xE0830000u);
    EXPECT_EQ(aes.SetKey(nullptr), 0xE0830001u);
    char data[20];
    std::memset(data, 0x5A, sizeof(data));
    EXPECT_EQ(aes.Aes(data, 20), 0xE0830000u);
    EXPECT_EQ(aes.DeAes(data, 0), 0xE0830000u);
    EXPECT_EQ(data[19], 0x5A);
    CAES same;
    same.SetKey("0123456789abcdef");
    char a[16] = {1};
    char b[16] = {1};
    aes.Aes(a, 16);
    same.Aes(b, 16);
    EXPECT_EQ(std::memcmp(a, b, 16), 0) << "the refused 24-character key left the first in place";
}

TEST(Checksums, Crc32CheckValue) {
    const char* digits = "123456789";
    EXPECT_EQ(GetCrc32Turn(reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
    CMassiveBuf buf(4);  // spread over three blocks
    ASSERT_TRUE(buf.Allocate(9));
    ASSERT_TRUE(buf.CopyFrom(0, reinterpret_cast<const unsigned char*>(digits), 9));
    EXPECT_EQ(buf.CalCRC32(), 0xCBF43926u);
    CMassiveBuf empty(4096);
    EXPECT_EQ(empty.CalCRC32(), 0u);
}

TEST(MassiveBuf, CompressedFileIsReadByPythonZlib) {
    CMassiveBuf image(4096);
    ASSERT_TRUE(image.Allocate(10000));
    const unsigned char pattern[] = {1, 2, 3};
    image.FillWith(pattern, 3);
    unsigned char* tail = image.GetAddress(9990);
    ASSERT_NE(tail, nullptr);
    tail[0] = 0xEE;

    OutsideReader reader;
    const std::string packed = reader.path("image.z");
    {
        std::ofstream out(packed, std::ios::binary);
        ASSERT_EQ(image.CompressToFile(out), 0u);
    }
    const std::string restored = reader.path("image.raw");
    const auto r =
        reader.run({"python3", "-c",
                    "import sys, zlib; open(sys.argv[2], 'wb').write(zlib.decompress(open(sys.argv[1], "
                    "'rb').read()))",
                    packed, restored});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto raw = readAll(restored);
    ASSERT_EQ(raw.size(), 10000u);
    std::vector<uint8_t> expected(10000);
    ASSERT_TRUE(image.CopyTo(0, expected.data(), 10000));
    EXPECT_EQ(raw, expected);
    EXPECT_EQ(raw[4096], 2) << "phase 4096 mod 3 = 1 at the start of block 1";
    EXPECT_EQ(raw[9990], 0xEE);

    // Back through the buffer, and refused when the room is too small.
    std::vector<unsigned char> room(20000);
    unsigned length = static_cast<unsigned>(room.size());
    ASSERT_EQ(image.CompressToBuff(room.data(), length), 0u);
    CMassiveBuf back(4096);
    ASSERT_EQ(back.UncompressFromBuff(reinterpret_cast<const char*>(room.data()), length), 0u);
    ASSERT_EQ(back.GetBlockCount(), 3);
    EXPECT_EQ(back.GetBlock(2)->length, 1808u);
    std::vector<uint8_t> again(10000);
    ASSERT_TRUE(back.CopyTo(0, again.data(), 10000));
    EXPECT_EQ(again, expected);

    unsigned tiny = 8;
    EXPECT_EQ(image.CompressToBuff(room.data(), tiny), CMassiveBuf::kFailed);
    EXPECT_LE(tiny, 8u);
    CMassiveBuf cut(4096);
    EXPECT_EQ(cut.UncompressFromBuff(reinterpret_cast<const char*>(room.data()), length / 2),
              CMassiveBuf::kFailed);
}

TEST(MassiveBuf, BlocksRangesAndFill) {
    CMassiveBuf buf(4096);
    ASSERT_TRUE(buf.Allocate(10000));
    EXPECT_EQ(buf.GetBlockCount(), 3);
    EXPECT_EQ(buf.GetBlock(2)->length, 1808u);
    std::vector<unsigned char> data(200, 0x42);
    ASSERT_TRUE(buf.CopyFrom(4000, data.data(), 200));
    EXPECT_EQ(buf.GetBlock(0)->data[4095], 0x42);
    EXPECT_EQ(buf.GetBlock(1)->data[103], 0x42);
    EXPECT_FALSE(buf.CopyFrom(9900, data.data(), 200));
    // An offset near the top of the 32-bit range must not wrap into range.
    EXPECT_FALSE(buf.CopyFrom(0xFFFFFF00u, data.data(), 0x200));
    EXPECT_FALSE(buf.CopyTo(0xFFFFFFF0u, data.data(), 0x20));
    const auto* middle = buf.GetBlock(1);
    buf.RemoveAt(1);
    EXPECT_EQ(buf.GetBlockCount(), 2);
    EXPECT_EQ(buf.GetTotalSize(), 4096u + 1808u);
    delete middle;
    EXPECT_FALSE(buf.Allocate(0));
    const unsigned char big[2048] = {0};
    CMassiveBuf fill(4096);
    ASSERT_TRUE(fill.Allocate(100));
    fill.GetBlock(0)->data[0] = 9;
    fill.FillWith(big, 2048);
    EXPECT_EQ(fill.GetBlock(0)->data[0], 9) << "a pattern of half a block or more fills nothing";
}

TEST(XmlElements, RadixFormsAreReadByXmllint) {
    tinyxml2::XMLDocument doc;
    XMLElement* root = InsertElement(doc, "config");
    AddSubNodeElement(doc, root, "hex", 0xABCDu, TEXT_RADIX_HEX);
    AddSubNodeElement(doc, root, "dec", 0xABCDu, TEXT_RADIX_DEC);
    AddSubNodeElement(doc, root, "oct", 0xABCDu, TEXT_RADIX_OCT);
    AddSubNodeElement(doc, root, "big", static_cast<long>(-5000000000L));
    AddSubNodeElement(doc, root, "flag", "True");
    EXPECT_EQ(AddSubNodeElement(doc, nullptr, "none"), nullptr);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    OutsideReader reader;
    const std::string path = reader.file(
        "config.xml", std::vector<uint8_t>(printer.CStr(), printer.CStr() + printer.CStrSize() - 1));
    const struct {
        const char* node;
        const char* text;
    } cases[] = {{"hex", "0x0000ABCD"}, {"dec", "43981"}, {"oct", "0125715"}};
    for (const auto& c : cases) {
        const auto r =
            reader.run({"xmllint", "--xpath", std::string("string(/config/") + c.node + ")", path});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, std::string(c.text) + "\n") << c.node;
    }

    EXPECT_EQ(GetElementNodeDataUnsigned(root, "hex", 7, TEXT_RADIX_HEX), 0xABCDu);
    EXPECT_EQ(GetElementNodeDataUnsigned(root, "dec", 7, TEXT_RADIX_DEC), 0xABCDu);
    EXPECT_EQ(GetElementNodeDataUnsigned(root, "oct", 7, TEXT_RADIX_OCT), 0xABCDu);
    EXPECT_EQ(GetElementNodeDataUnsigned(root, "dec", 7, TEXT_RADIX_HEX), 7u) << "no 0x: the default";
    EXPECT_EQ(GetElementNodeDataUnsigned(root, "hex", 7, static_cast<EnTextRadix>(5)), 7u);
    EXPECT_EQ(GetElementNodeDataInt64_t(root, "big", 0), -5000000000L) << "64-bit values are read whole";
    EXPECT_FALSE(GetElementNodeDataBool(root, "flag", true));
    EXPECT_TRUE(GetElementNodeDataBool(root, "missing", true));
    EXPECT_EQ(GetElementNodeDataInt(root, "missing", 12), 12);
    EXPECT_EQ(GetElementNodeDataString(nullptr, "hex", "d"), "d");
}

TEST(StreamCipher, Rc4KeyedWithMd5MatchesOpenssl) {
    const unsigned char secret[] = "device secret";
    CBacCrypt crypt;
    std::vector<uint8_t> plain = {'p', 'a', 'y', 'l', 'o', 'a', 'd', 0, 1, 2, 3, 250};
    auto data = plain;
    EXPECT_EQ(crypt.Encrypt(nullptr, 4), CBacCrypt::kBadArgument);
    ASSERT_EQ(crypt.Init(secret, sizeof(secret) - 1), 0u);
    ASSERT_EQ(crypt.Encrypt(data.data(), static_cast<unsigned>(data.size())), 0u);
    EXPECT_NE(data, plain);

    OutsideReader reader;
    const auto md5 =
        reader.run({"openssl", "dgst", "-md5", "-r", reader.file("secret.bin", {secret, secret + 13})});
    ASSERT_EQ(md5.exitCode, 0);
    const std::string key = md5.output.substr(0, 32);
    const std::string out = reader.path("rc4.bin");
    const auto r = reader.run({"openssl", "enc", "-rc4", "-provider", "legacy", "-provider", "default", "-K",
                               key, "-nosalt", "-in", reader.file("plain.bin", plain), "-out", out});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readAll(out), data);

    CBacCrypt other;
    other.Init(secret, sizeof(secret) - 1);
    ASSERT_EQ(other.Decrypt(data.data(), static_cast<unsigned>(data.size())), 0u);
    EXPECT_EQ(data, plain);
}
