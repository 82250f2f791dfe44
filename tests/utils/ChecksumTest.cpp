#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/CommandRunner.h"
#include "support/TempDeviceRoot.h"
#include "utils/checksum/CCrc32.h"
#include "utils/checksum/CMD5.h"
#include "utils/file/CFileHandler.h"

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return s;
}

}  // namespace

TEST(Crc32, CheckValueTableAndResumedComputation) {
    std::string digits = "123456789";
    CCrc32 crc;
    EXPECT_EQ(crc.CrcCompute(reinterpret_cast<unsigned char*>(digits.data()), 9, true), 0xCBF43926u);
    // Resumed over two calls gives the same; a reset starts anew.
    crc.CrcCompute(reinterpret_cast<unsigned char*>(digits.data()), 4, true);
    EXPECT_EQ(crc.CrcCompute(reinterpret_cast<unsigned char*>(digits.data()) + 4, 5, false), 0xCBF43926u);
    EXPECT_EQ(crc.CrcCompute(reinterpret_cast<unsigned char*>(digits.data()), 9, true), 0xCBF43926u);

    uint32_t table[CCrc32::kTableSize];
    CCrc32::InitCRC32DirectToTurnTable(table);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[128], 0xEDB88320u);
}

TEST(Crc32, FileFormsAgreeAndSkipTheTrailer) {
    TempDeviceRoot root;
    std::string path = root("/img.bin");
    writeBytes(path, "123456789");
    EXPECT_EQ(CCrc32::calculateCRC(path, false), 0xCBF43926u);
    EXPECT_EQ(CCrc32::calculateCRC(path, std::streampos(0), std::streampos(9)), 0xCBF43926u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(CCrc32::calculateCRC(in, 0, 9), 0xCBF43926u);
    // A range past the end ends instead of looping.
    CCrc32::calculateCRC(in, 0, 100);

    // Image with its own CRC in the last four bytes.
    writeBytes(path, "12345678" + std::string("9") + "ABCD");
    EXPECT_EQ(CCrc32::calculateCRC(path, true), 0xCBF43926u);
    writeBytes(path, "1ABCD");
    unsigned char one = '1';
    CCrc32 c;
    EXPECT_EQ(CCrc32::calculateCRC(path, true), c.CrcCompute(&one, 1, true));
    writeBytes(path, "ABCD");
    EXPECT_EQ(CCrc32::calculateCRC(path, true), 0u);
    EXPECT_EQ(CCrc32::calculateCRC(root("/missing"), false), 0u);
    EXPECT_EQ(CCrc32::calculateCRC(root("/missing"), std::streampos(0), std::streampos(1)), 0u);
}

TEST(Md5, MatchesMd5sumOnFilesAroundTheChunkSize) {
    TempDeviceRoot root;
    platform::RealCommandRunner real;
    struct Case {
        size_t size;
        unsigned long chunk;
    } cases[] = {
        {0, 4096}, {1, 4096}, {4096 * 3, 4096}, {CFileHandler::kMd5Chunk * 2 + 17, CFileHandler::kMd5Chunk}};
    for (const auto& c : cases) {
        std::string path = root("/f.bin");
        writeBytes(path, randomBytes(c.size, static_cast<unsigned>(c.size)));
        auto out = real.run({"md5sum", path});
        ASSERT_TRUE(out.started);
        std::string expected = out.output.substr(0, 32);
        EXPECT_EQ(CMD5::CalculateFileMd5(path, c.chunk), expected) << c.size;
        EXPECT_EQ(CFileHandler::GetFileMd5(path), expected) << c.size;
    }
    EXPECT_EQ(CMD5::CalculateFileMd5(root("/missing"), 4096), "");
}

TEST(Md5, BufferDigestKeepsLeadingZeros) {
    CMD5 md5;
    std::string abc = "abc";
    md5.appendBuf(reinterpret_cast<unsigned char*>(abc.data()), 3);
    EXPECT_EQ(md5.toStr(), "900150983cd24fb0d6963f7d28e17f72");
    CMD5 empty;
    EXPECT_EQ(empty.toStr(), "d41d8cd98f00b204e9800998ecf8427e");
}
