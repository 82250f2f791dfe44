#include "platform/CommonHeader.h"

#include <cstring>

#include "platform/LogCrossPlatform.h"

namespace {
unsigned char fieldMask(unsigned char shift, unsigned char count) {
    unsigned mask = 0;
    for (unsigned i = 0; i < count; ++i) {
        mask = ((mask << 1) | 1u) & 0xFFu;
    }
    return static_cast<unsigned char>((mask << shift) & 0xFFu);
}
}  // namespace

void _SetBitsInByte(unsigned char& target, unsigned char shift, unsigned char count, unsigned char value) {
    const unsigned char mask = fieldMask(shift, count);
    target = static_cast<unsigned char>((target & ~mask) | ((static_cast<unsigned>(value) << shift) & mask));
}

unsigned char _GetBitsInByte(unsigned char source, unsigned char shift, unsigned char count) {
    return static_cast<unsigned char>((source & fieldMask(shift, count)) >> shift);
}

const SRcvFlashBlockInfo g_FlashBlockInfos[kFlashBlockCount] = {
    {65536, 0x09, 0x00}, {65536, 0x0A, 0x00}, {65536, 0xE0, 0x00}, {65536, 0xD7, 0x00}, {65536, 0x1F, 0x00},
    {32768, 0x07, 0x00}, {4096, 0x07, 0xF0},  {65536, 0x3A, 0x00}, {65536, 0x3C, 0x00}, {65536, 0x39, 0x00},
    {65536, 0xE9, 0x00}, {65536, 0x3B, 0x00}, {65536, 0xE7, 0x00}, {65536, 0x0B, 0x00},
};

CBuffer::CBuffer(int size) : m_size(size) {
    if (size > 0) {
        m_data = new unsigned char[size];
    }
}

CBuffer::~CBuffer() {
    delete[] m_data;
}

CBuffer::CBuffer(const CBuffer& other) {
    *this = other;
}

CBuffer& CBuffer::operator=(const CBuffer& other) {
    if (this != &other) {
        SetBuffer(other.m_data, other.m_size);
    }
    return *this;
}

void CBuffer::SetBufSize(int size) {
    if (size == m_size) {
        return;
    }
    delete[] m_data;
    m_data = size > 0 ? new unsigned char[size] : nullptr;
    m_size = size;
}

void CBuffer::SetBuffer(const unsigned char* source, int length) {
    SetBufSize(length);
    if (length > 0 && source != nullptr) {
        std::memcpy(m_data, source, static_cast<size_t>(length));
    }
}

void CBuffer::ZeroMem() {
    if (m_data != nullptr && m_size > 0) {
        std::memset(m_data, 0, static_cast<size_t>(m_size));
    }
}

CDataBufferByte::CDataBufferByte() : m_data(new unsigned char[kGrowStep]()), m_capacity(kGrowStep) {}

CDataBufferByte::~CDataBufferByte() {
    Clear();
}

CDataBufferByte::CDataBufferByte(const CDataBufferByte& other) {
    *this = other;
}

CDataBufferByte& CDataBufferByte::operator=(const CDataBufferByte& other) {
    if (other.m_capacity != 0 && other.m_data == nullptr) {
        qrdlog(0, "[CDataBufferByte::operator=] other.m_pDataBuffer is a null pointer.");
        return *this;
    }
    if (this == &other) {
        return *this;
    }
    Clear();
    m_capacity = other.m_capacity;
    if (m_capacity != 0) {
        m_length = other.m_length;
        m_data = new unsigned char[m_capacity];
        std::memcpy(m_data, other.m_data, m_capacity);
    }
    return *this;
}

void CDataBufferByte::Append(const unsigned char* data, unsigned length) {
    if (data == nullptr || m_capacity == 0) {
        qrdlog(0, "[CDataBufferByte::Append] param error.");
        return;
    }
    const uint64_t needed = static_cast<uint64_t>(m_length) + length;
    if (needed > m_capacity) {
        const uint64_t grown = (needed + kGrowStep - 1) / kGrowStep * kGrowStep;
        auto* bigger = new unsigned char[grown]();
        std::memcpy(bigger, m_data, m_capacity);
        delete[] m_data;
        m_data = bigger;
        m_capacity = static_cast<unsigned>(grown);
    }
    std::memcpy(m_data + m_length, data, length);
    m_length += length;
}

void CDataBufferByte::Insert(unsigned char* /*data*/, unsigned /*length*/) {}

void CDataBufferByte::Clear() {
    delete[] m_data;
    m_data = nullptr;
    m_capacity = 0;
    m_length = 0;
}
