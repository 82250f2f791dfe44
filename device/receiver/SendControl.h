#pragma once

#include <cstdint>

// One packet for the receiving cards behind a sending device, with the sender-card and output-port
// index it is meant for.
class CSendControl {
  public:
    static constexpr unsigned kAddressHeaderSize = 12;

    // The addressed form: the 12-byte Ethernet address header, then the payload.
    CSendControl(const unsigned char* payload, unsigned int length);
    // The raw form: the bytes as given.
    CSendControl(const unsigned char* bytes, unsigned int length, int raw);
    virtual ~CSendControl();
    CSendControl(const CSendControl&) = delete;
    CSendControl& operator=(const CSendControl&) = delete;

    unsigned char* GetBufAddress() const { return m_pBuf; }
    unsigned int GetBufferLen() const { return m_nBufLen; }
    void SetPortIndex(int index) { m_nPortIndex = index; }
    int GetPortIndex() const { return m_nPortIndex; }
    void SetScIndex(unsigned int index) { m_nScIndex = index; }
    unsigned int GetScIndex() const { return m_nScIndex; }

    // The address header shared with the network-card frame.
    static void WriteAddressHeader(unsigned char* out);

  private:
    unsigned char* m_pBuf = nullptr;
    unsigned int m_nBufLen = 0;
    int m_nPortIndex = -1;
    unsigned int m_nScIndex = 0;
};
