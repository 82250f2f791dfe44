#include "transport/AutoDeleteBuffer.h"

#include <algorithm>
#include <cstring>

SAutoDeleteBuffer::SAutoDeleteBuffer(uint32_t size) {
    if (size != 0) {
        data = new uint8_t[size]();
        length = capacity = size;
    }
}

SAutoDeleteBuffer::SAutoDeleteBuffer(const uint8_t* source, uint32_t sourceLength, uint32_t size) {
    if (source != nullptr && sourceLength != 0 && size != 0) {
        data = new uint8_t[size]();
        length = capacity = size;
        std::memcpy(data, source, std::min(sourceLength, size));
    }
}

SAutoDeleteBuffer::SAutoDeleteBuffer(const SAutoDeleteBuffer& other) {
    *this = other;
}

SAutoDeleteBuffer& SAutoDeleteBuffer::operator=(const SAutoDeleteBuffer& other) {
    if (this == &other) {
        return *this;
    }
    release();
    if (other.data != nullptr && other.length != 0) {
        data = new uint8_t[other.length];
        std::memcpy(data, other.data, other.length);
        length = capacity = other.length;
    }
    return *this;
}

SAutoDeleteBuffer::SAutoDeleteBuffer(SAutoDeleteBuffer&& other) noexcept
    : data(other.data), length(other.length), capacity(other.capacity) {
    other.data = nullptr;
    other.length = other.capacity = 0;
}

SAutoDeleteBuffer& SAutoDeleteBuffer::operator=(SAutoDeleteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(data, other.data);
        std::swap(length, other.length);
        std::swap(capacity, other.capacity);
    }
    return *this;
}

SAutoDeleteBuffer::~SAutoDeleteBuffer() {
    release();
}

void SAutoDeleteBuffer::release() {
    delete[] data;
    data = nullptr;
    length = capacity = 0;
}

bool SAutoDeleteBuffer::reSet(const uint8_t* source, uint32_t sourceLength, uint32_t size) {
    if (capacity < size) {
        release();
        if (source == nullptr || sourceLength == 0 || size == 0) {
            return false;
        }
        data = new uint8_t[size]();
        length = capacity = size;
        std::memcpy(data, source, std::min(sourceLength, size));
        return true;
    }
    if (data == nullptr || source == nullptr || sourceLength == 0 || size == 0) {
        return false;
    }
    std::memset(data, 0, capacity);
    length = size;
    std::memcpy(data, source, std::min(sourceLength, size));
    return true;
}

void SAutoDeleteBuffer::append(const uint8_t* source, uint32_t n) {
    if (source == nullptr || n == 0) {
        return;
    }
    if (length + n > capacity) {
        const uint32_t grown = length + n;
        auto* bigger = new uint8_t[grown]();
        if (data != nullptr) {
            std::memcpy(bigger, data, length);
        }
        delete[] data;
        data = bigger;
        capacity = grown;
    }
    std::memcpy(data + length, source, n);
    length += n;
}
