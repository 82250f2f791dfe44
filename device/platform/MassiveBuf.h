#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A large byte image held as separately allocated blocks of one size (the last may be shorter),
// moved to and from files and memory through zlib streams that run block by block.
class CMassiveBuf {
  public:
    struct SBuf {
        ~SBuf() { Release(); }
        bool Allocate(unsigned size);
        void Release();
        unsigned char* data = nullptr;
        uint32_t length = 0;
    };
    static constexpr uint32_t kFailed = 0x80000008;
    static constexpr unsigned kChunk = 4096;
    static constexpr int kCompressLevel = 1;

    explicit CMassiveBuf(unsigned blockSize);
    ~CMassiveBuf();
    CMassiveBuf(const CMassiveBuf&) = delete;
    CMassiveBuf& operator=(const CMassiveBuf&) = delete;

    bool Allocate(uint64_t size);
    void AddBuf(SBuf* block);
    void RemoveAt(int index);
    void DeleteBlock(int index);
    bool AddOneBlock();
    void Release();

    bool CopyFrom(unsigned offset, const unsigned char* data, unsigned length);
    bool CopyTo(unsigned offset, unsigned char* out, unsigned length) const;
    bool CopyFrom(const CMassiveBuf& other);
    unsigned char* GetAddress(unsigned offset) const;
    bool WriteToFile(std::ofstream& out) const;
    bool ReadFromFile(std::ifstream& in);

    void FillWith(const unsigned char* pattern, int length);
    uint32_t CalCRC32() const;
    bool CalMD5(std::string& digest) const;
    static long Reflect(long value, unsigned long bits);
    static void InitCRC32DirectToTurnTable(uint32_t table[256]);

    void InitStream();
    int CompressInit();
    int Compress(unsigned char* out, unsigned& length);
    void CompressEnd();
    int UncompressInit();
    int Uncompress(const char* in, unsigned length);
    int UncompressEnd();

    uint32_t CompressToFile(std::ofstream& out);
    // `length` is the room in `out` on entry and the bytes written on return; an image that does
    // not fit fails instead of writing past the room.
    uint32_t CompressToBuff(unsigned char* out, unsigned& length);
    uint32_t UncompressFromBuff(const char* in, unsigned length);
    uint32_t UncompressFromFile(std::ifstream& in, int64_t count);

    unsigned GetBlockSize() const { return m_blockSize; }
    uint64_t GetTotalSize() const { return m_total; }
    int GetBlockCount() const { return static_cast<int>(m_blocks.size()); }
    const SBuf* GetBlock(int index) const { return m_blocks[static_cast<size_t>(index)]; }

  private:
    bool inRange(uint64_t offset, uint64_t length) const { return offset + length <= m_total; }
    uint32_t m_blockSize;
    uint64_t m_total = 0;
    std::vector<SBuf*> m_blocks;
    z_stream m_stream{};
    int m_streamIndex = 0;
    int m_streamOffset = 0;
    bool m_inputPending = false;
};
