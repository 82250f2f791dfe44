#pragma once

#include <cstdint>

// Pieces every unit of the library shares: owned byte buffers, the single-object owner, the two
// bit-field helpers of every register overlay and packer, and the receiving-card flash blocks.

void _SetBitsInByte(unsigned char& target, unsigned char shift, unsigned char count, unsigned char value);
unsigned char _GetBitsInByte(unsigned char source, unsigned char shift, unsigned char count);

// A fixed-size owned block; contents are never carried over a size change.
class CBuffer {
  public:
    explicit CBuffer(int size = 0);
    ~CBuffer();
    CBuffer(const CBuffer& other);
    CBuffer& operator=(const CBuffer& other);

    void SetBufSize(int size);
    void SetBuffer(const unsigned char* source, int length);
    void ZeroMem();
    unsigned char* GetBuffer() const { return m_data; }
    int GetBufSize() const { return m_size; }

  private:
    unsigned char* m_data = nullptr;
    int m_size = 0;
};

// An append-only block that grows in steps of 1024 bytes.
class CDataBufferByte {
  public:
    static constexpr unsigned kGrowStep = 1024;

    CDataBufferByte();
    ~CDataBufferByte();
    CDataBufferByte(const CDataBufferByte& other);
    CDataBufferByte& operator=(const CDataBufferByte& other);

    void Append(const unsigned char* data, unsigned length);
    void Insert(unsigned char* data, unsigned length);
    void Clear();
    unsigned char* GetBuffer() const { return m_data; }
    unsigned GetCapacity() const { return m_capacity; }
    unsigned GetLength() const { return m_length; }

  private:
    unsigned char* m_data = nullptr;
    unsigned m_capacity = 0;
    unsigned m_length = 0;
};

// Owns one object; assigning a raw pointer hands ownership over without freeing the old one.
template <typename T>
class Pointer {
  public:
    explicit Pointer(T* p = nullptr) : m_p(p) {}
    ~Pointer() {
        if (m_p != nullptr) {
            delete m_p;
            m_p = nullptr;
        }
    }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;
    bool operator==(T* p) const { return m_p == p; }
    T* operator->() const { return m_p; }
    operator T*() const { return m_p; }
    Pointer& operator=(T* p) {
        m_p = p;
        return *this;
    }

  private:
    T* m_p;
};

struct SRcvFlashBlockInfo {
    SRcvFlashBlockInfo(uint32_t size = 0, uint8_t code = 0, uint8_t extra = 0)
        : blockSize(size), blockCode(code), extra(extra) {}
    uint32_t blockSize;
    uint8_t blockCode;  // bits 23-16 of the block's flash start address
    uint8_t extra;      // bits 15-8 of the block's flash start address
};

constexpr int kFlashBlockCount = 14;
extern const SRcvFlashBlockInfo g_FlashBlockInfos[kFlashBlockCount];
