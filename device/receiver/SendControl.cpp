#include "receiver/SendControl.h"

#include <cstring>

namespace {
constexpr unsigned char kDestination[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr unsigned char kSource[6] = {0x22, 0x22, 0x33, 0x44, 0x55, 0x66};
}  // namespace

void CSendControl::WriteAddressHeader(unsigned char* out) {
    std::memcpy(out, kDestination, sizeof(kDestination));
    std::memcpy(out + sizeof(kDestination), kSource, sizeof(kSource));
}

CSendControl::CSendControl(const unsigned char* payload, unsigned int length)
    : m_pBuf(new unsigned char[length + kAddressHeaderSize]()), m_nBufLen(length + kAddressHeaderSize) {
    WriteAddressHeader(m_pBuf);
    if (payload != nullptr && length > 0) {
        std::memcpy(m_pBuf + kAddressHeaderSize, payload, length);
    }
}

CSendControl::CSendControl(const unsigned char* bytes, unsigned int length, int /*raw*/)
    : m_pBuf(new unsigned char[length > 0 ? length : 1]()), m_nBufLen(length) {
    if (bytes != nullptr && length > 0) {
        std::memcpy(m_pBuf, bytes, length);
    }
}

CSendControl::~CSendControl() {
    delete[] m_pBuf;
}
