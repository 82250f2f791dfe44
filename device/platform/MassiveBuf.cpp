#include "platform/MassiveBuf.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/CommonHeader.h"

bool CMassiveBuf::SBuf::Allocate(unsigned size) {
    if (size == length) {
        return true;
    }
    Release();
    if (size == 0) {
        return true;
    }
    data = new (std::nothrow) unsigned char[size];
    if (data == nullptr) {
        return false;
    }
    length = size;
    return true;
}

void CMassiveBuf::SBuf::Release() {
    delete[] data;
    data = nullptr;
    length = 0;
}

CMassiveBuf::CMassiveBuf(unsigned blockSize) : m_blockSize(blockSize) {}

CMassiveBuf::~CMassiveBuf() {
    Release();
}

bool CMassiveBuf::Allocate(uint64_t size) {
    if (m_total == size && !m_blocks.empty()) {
        return true;
    }
    Release();
    if (size == 0 || m_blockSize == 0) {
        return false;
    }
    const uint64_t count = (size + m_blockSize - 1) / m_blockSize;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t len = std::min<uint64_t>(m_blockSize, size - i * m_blockSize);
        Pointer<SBuf> block(new (std::nothrow) SBuf);
        if (block == nullptr || !block->Allocate(static_cast<unsigned>(len))) {
            Release();
            return false;
        }
        AddBuf(block);
        block = nullptr;
    }
    return true;
}

void CMassiveBuf::AddBuf(SBuf* block) {
    m_blocks.push_back(block);
    m_total += block->length;
}

void CMassiveBuf::RemoveAt(int index) {
    if (index < 0 || index >= GetBlockCount()) {
        return;
    }
    m_total -= m_blocks[static_cast<size_t>(index)]->length;
    m_blocks.erase(m_blocks.begin() + index);
}

void CMassiveBuf::DeleteBlock(int index) {
    if (index < 0 || index >= GetBlockCount()) {
        return;
    }
    SBuf* block = m_blocks[static_cast<size_t>(index)];
    RemoveAt(index);
    delete block;
}

bool CMassiveBuf::AddOneBlock() {
    Pointer<SBuf> block(new (std::nothrow) SBuf);
    if (block == nullptr || !block->Allocate(m_blockSize)) {
        return false;
    }
    AddBuf(block);
    block = nullptr;
    return true;
}

void CMassiveBuf::Release() {
    for (SBuf* b : m_blocks) {
        delete b;
    }
    m_blocks.clear();
    m_total = 0;
    m_streamIndex = 0;
    m_streamOffset = 0;
}

bool CMassiveBuf::CopyFrom(unsigned offset, const unsigned char* data, unsigned length) {
    // Measured in 64 bits: an offset near the top of the 32-bit range must not wrap into range.
    if (!inRange(offset, length) || (length > 0 && data == nullptr)) {
        return false;
    }
    size_t block = offset / m_blockSize;
    size_t at = offset % m_blockSize;
    unsigned done = 0;
    while (done < length) {
        SBuf* b = m_blocks[block];
        const unsigned n = std::min<unsigned>(b->length - static_cast<unsigned>(at), length - done);
        std::memcpy(b->data + at, data + done, n);
        done += n;
        ++block;
        at = 0;
    }
    return true;
}

bool CMassiveBuf::CopyTo(unsigned offset, unsigned char* out, unsigned length) const {
    if (!inRange(offset, length) || (length > 0 && out == nullptr)) {
        return false;
    }
    size_t block = offset / m_blockSize;
    size_t at = offset % m_blockSize;
    unsigned done = 0;
    while (done < length) {
        const SBuf* b = m_blocks[block];
        const unsigned n = std::min<unsigned>(b->length - static_cast<unsigned>(at), length - done);
        std::memcpy(out + done, b->data + at, n);
        done += n;
        ++block;
        at = 0;
    }
    return true;
}

bool CMassiveBuf::CopyFrom(const CMassiveBuf& other) {
    if (this == &other) {
        return true;
    }
    Release();
    for (const SBuf* src : other.m_blocks) {
        Pointer<SBuf> block(new (std::nothrow) SBuf);
        if (block == nullptr || !block->Allocate(src->length)) {
            Release();
            return false;
        }
        if (src->length > 0) {
            std::memcpy(block->data, src->data, src->length);
        }
        AddBuf(block);
        block = nullptr;
    }
    m_blockSize = other.m_blockSize;
    return true;
}

unsigned char* CMassiveBuf::GetAddress(unsigned offset) const {
    if (offset >= m_total) {
        return nullptr;
    }
    return m_blocks[offset / m_blockSize]->data + offset % m_blockSize;
}

bool CMassiveBuf::WriteToFile(std::ofstream& out) const {
    for (const SBuf* b : m_blocks) {
        out.write(reinterpret_cast<const char*>(b->data), b->length);
    }
    return true;
}

bool CMassiveBuf::ReadFromFile(std::ifstream& in) {
    for (SBuf* b : m_blocks) {
        in.read(reinterpret_cast<char*>(b->data), b->length);
        if (in.eof()) {
            return false;
        }
    }
    return true;
}

void CMassiveBuf::FillWith(const unsigned char* pattern, int length) {
    if (pattern == nullptr || length <= 0 || static_cast<unsigned>(length) >= m_blockSize / 2 ||
        m_blocks.empty()) {
        return;
    }
    if (length == 1) {
        for (SBuf* b : m_blocks) {
            std::memset(b->data, pattern[0], b->length);
        }
        return;
    }
    SBuf* first = m_blocks[0];
    const unsigned firstLen = first->length;
    unsigned filled = std::min<unsigned>(static_cast<unsigned>(length), firstLen);
    std::memcpy(first->data, pattern, filled);
    while (filled * 2 <= firstLen) {
        std::memcpy(first->data + filled, first->data, filled);
        filled *= 2;
    }
    if (filled < firstLen) {
        std::memcpy(first->data + filled, first->data, firstLen - filled);
    }
    for (size_t j = 1; j < m_blocks.size(); ++j) {
        SBuf* b = m_blocks[j];
        const unsigned phase = static_cast<unsigned>((static_cast<uint64_t>(m_blockSize) * j) % length);
        const unsigned head = std::min<unsigned>(static_cast<unsigned>(length) - phase, b->length);
        std::memcpy(b->data, pattern + phase, head);
        if (b->length > head) {
            std::memcpy(b->data + head, first->data, std::min(b->length - head, firstLen));
        }
    }
}

long CMassiveBuf::Reflect(long value, unsigned long bits) {
    long result = 0;
    for (unsigned long i = 0; i < bits; ++i) {
        if (value & (1L << i)) {
            result |= 1L << (bits - 1 - i);
        }
    }
    return result;
}

void CMassiveBuf::InitCRC32DirectToTurnTable(uint32_t table[256]) {
    constexpr uint32_t kPolynomial = 0x04C11DB7;
    for (int i = 0; i < 256; ++i) {
        uint32_t v = static_cast<uint32_t>(Reflect(i, 8)) << 24;
        for (int k = 0; k < 8; ++k) {
            v = (v << 1) ^ ((v & 0x80000000u) ? kPolynomial : 0);
        }
        table[i] = static_cast<uint32_t>(Reflect(v, 32));
    }
}

uint32_t CMassiveBuf::CalCRC32() const {
    if (m_blocks.empty()) {
        return 0;
    }
    uint32_t table[256];
    InitCRC32DirectToTurnTable(table);
    uint32_t crc = 0xFFFFFFFFu;
    for (const SBuf* b : m_blocks) {
        if (b == nullptr) {
            return 0;
        }
        for (uint32_t i = 0; i < b->length; ++i) {
            crc = (crc >> 8) ^ table[(crc ^ b->data[i]) & 0xFF];
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

bool CMassiveBuf::CalMD5(std::string& /*digest*/) const {
    return false;
}

void CMassiveBuf::InitStream() {
    std::memset(&m_stream, 0, sizeof(m_stream));
    m_stream.data_type = Z_UNKNOWN;
}

int CMassiveBuf::CompressInit() {
    m_streamIndex = 0;
    m_streamOffset = 0;
    InitStream();
    return deflateInit(&m_stream, kCompressLevel);
}

int CMassiveBuf::Compress(unsigned char* out, unsigned& length) {
    if (length == 0) {
        return -1;
    }
    m_stream.next_out = out;
    m_stream.avail_out = length;
    while (m_streamIndex < GetBlockCount()) {
        SBuf* b = m_blocks[static_cast<size_t>(m_streamIndex)];
        m_stream.next_in = b->data + m_streamOffset;
        m_stream.avail_in = b->length - static_cast<unsigned>(m_streamOffset);
        int rc = deflate(&m_stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            return rc;
        }
        m_streamOffset = static_cast<int>(b->length - m_stream.avail_in);
        if (m_stream.avail_in == 0) {
            ++m_streamIndex;
            m_streamOffset = 0;
        }
        if (m_stream.avail_out == 0) {
            return Z_OK;
        }
    }
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
    int rc = deflate(&m_stream, Z_FINISH);
    if (rc == Z_STREAM_END) {
        length -= m_stream.avail_out;
        return Z_STREAM_END;
    }
    if (rc == Z_OK || rc == Z_BUF_ERROR) {
        return Z_OK;  // room used up; the caller asks again
    }
    return rc;
}

void CMassiveBuf::CompressEnd() {
    m_streamIndex = 0;
    m_streamOffset = 0;
    deflateEnd(&m_stream);
}

int CMassiveBuf::UncompressInit() {
    Release();
    m_streamIndex = 0;
    m_streamOffset = 0;
    m_inputPending = false;
    InitStream();
    return inflateInit(&m_stream);
}

int CMassiveBuf::Uncompress(const char* in, unsigned length) {
    if (length == 0) {
        return -1;
    }
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    m_stream.avail_in = length;
    while (true) {
        if (m_blocks.empty() || static_cast<unsigned>(m_streamOffset) >= m_blocks.back()->length) {
            if (!AddOneBlock()) {
                return Z_MEM_ERROR;
            }
            m_streamIndex = GetBlockCount() - 1;
            m_streamOffset = 0;
        }
        SBuf* b = m_blocks.back();
        m_stream.next_out = b->data + m_streamOffset;
        m_stream.avail_out = b->length - static_cast<unsigned>(m_streamOffset);
        int rc = inflate(&m_stream, Z_NO_FLUSH);
        m_streamOffset = static_cast<int>(b->length - m_stream.avail_out);
        if (rc == Z_STREAM_END) {
            m_inputPending = false;
            return Z_STREAM_END;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            return rc;
        }
        if (m_stream.avail_in == 0 && m_stream.avail_out != 0) {
            return Z_OK;
        }
        if (rc == Z_BUF_ERROR && m_stream.avail_out != 0) {
            return Z_OK;
        }
        m_inputPending = m_stream.avail_in != 0;
    }
}

int CMassiveBuf::UncompressEnd() {
    int result = 0;
    if (m_inputPending) {
        result = -1;
    }
    if (!m_blocks.empty()) {
        SBuf* last = m_blocks.back();
        if (m_streamOffset != 0 && static_cast<unsigned>(m_streamOffset) != last->length) {
            Pointer<SBuf> cut(new (std::nothrow) SBuf);
            if (cut != nullptr && cut->Allocate(static_cast<unsigned>(m_streamOffset))) {
                std::memcpy(cut->data, last->data, static_cast<size_t>(m_streamOffset));
                DeleteBlock(GetBlockCount() - 1);
                AddBuf(cut);
                cut = nullptr;
            }
        } else if (m_streamOffset == 0) {
            DeleteBlock(GetBlockCount() - 1);
        }
    }
    inflateEnd(&m_stream);
    m_streamIndex = 0;
    m_streamOffset = 0;
    return result;
}

uint32_t CMassiveBuf::CompressToFile(std::ofstream& out) {
    if (CompressInit() != Z_OK) {
        return kFailed;
    }
    unsigned char chunk[kChunk];
    int rc = Z_OK;
    do {
        unsigned n = kChunk;
        rc = Compress(chunk, n);
        if (rc == Z_OK || rc == Z_STREAM_END) {
            out.write(reinterpret_cast<const char*>(chunk), n);
        }
    } while (rc == Z_OK);
    CompressEnd();
    return (rc == Z_STREAM_END && out.good()) ? 0 : kFailed;
}

uint32_t CMassiveBuf::CompressToBuff(unsigned char* out, unsigned& length) {
    const unsigned room = length;
    length = 0;
    if (out == nullptr || CompressInit() != Z_OK) {
        return kFailed;
    }
    unsigned char chunk[kChunk];
    int rc = Z_OK;
    bool overflow = false;
    do {
        unsigned n = kChunk;
        rc = Compress(chunk, n);
        if (rc == Z_OK || rc == Z_STREAM_END) {
            if (n > room - length) {
                overflow = true;
                break;
            }
            std::memcpy(out + length, chunk, n);
            length += n;
        }
    } while (rc == Z_OK);
    CompressEnd();
    return (!overflow && rc == Z_STREAM_END) ? 0 : kFailed;
}

uint32_t CMassiveBuf::UncompressFromBuff(const char* in, unsigned length) {
    if (UncompressInit() != Z_OK) {
        return kFailed;
    }
    int rc = Uncompress(in, length);
    UncompressEnd();
    return rc == Z_STREAM_END ? 0 : kFailed;
}

uint32_t CMassiveBuf::UncompressFromFile(std::ifstream& in, int64_t count) {
    if (UncompressInit() != Z_OK) {
        return kFailed;
    }
    char chunk[kChunk];
    int64_t done = 0;
    int rc = Z_OK;
    while (done < count) {
        in.read(chunk, kChunk);
        const std::streamsize got = in.gcount();
        if (got <= 0) {
            break;
        }
        done += got;
        rc = Uncompress(chunk, static_cast<unsigned>(got));
        if (rc != Z_OK) {
            break;
        }
        if (!in) {
            break;
        }
    }
    UncompressEnd();
    return rc == Z_STREAM_END ? 0 : kFailed;
}
