#pragma once

#include <cstdint>
#include <vector>

// An owned byte block {data, length, capacity}.
struct SAutoDeleteBuffer {
    SAutoDeleteBuffer() = default;
    explicit SAutoDeleteBuffer(uint32_t size);
    SAutoDeleteBuffer(const uint8_t* source, uint32_t sourceLength, uint32_t size);
    SAutoDeleteBuffer(const SAutoDeleteBuffer& other);
    SAutoDeleteBuffer& operator=(const SAutoDeleteBuffer& other);
    SAutoDeleteBuffer(SAutoDeleteBuffer&& other) noexcept;
    SAutoDeleteBuffer& operator=(SAutoDeleteBuffer&& other) noexcept;
    ~SAutoDeleteBuffer();

    bool bValid() const { return data != nullptr && length != 0 && capacity >= length; }
    bool reSet(const uint8_t* source, uint32_t sourceLength, uint32_t size);
    // Appends bytes, growing the block (assembly of blocks split across packets).
    void append(const uint8_t* source, uint32_t n);
    void release();

    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
};

// One pushed V update: its identity and its whole blocks, each with its 8-byte header.
struct SVActiveUpdateData {
    SVActiveUpdateData() { reset(); }
    void reset() {
        bIdentityKnown = false;
        dataSourceObject = 0;
        updateId = 0;
        instructionId = 0;
        blocks.clear();
    }
    bool bIdentityKnown = false;
    uint32_t dataSourceObject = 0;
    uint16_t updateId = 0;
    uint16_t instructionId = 0;
    std::vector<SAutoDeleteBuffer> blocks;
};
