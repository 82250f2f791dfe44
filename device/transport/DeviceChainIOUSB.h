#pragma once

#include <cstdint>
#include <vector>

#include "platform/USBPlatform.h"
#include "transport/DeviceChainIO.h"

// USB packet layer and link timing.
namespace usblink {
constexpr uint32_t kPacketSize = 64;
constexpr uint32_t kPacketHead = 2;
constexpr uint32_t kPacketData = kPacketSize - kPacketHead;
constexpr uint32_t kMaxPackets = 255;
// The one-byte packet count bounds a frame; a longer frame cannot be carried and is refused.
constexpr uint32_t kMaxFrame = kMaxPackets * kPacketData;  // 15,810
constexpr uint32_t kReadBufSize = 2048;
constexpr uint32_t kReassemblySize = 4096;
constexpr uint32_t kPathBytes = 1024;
constexpr int kDefaultGapUs = 6000;
constexpr int kShorterFrameGapUs = 8000;
constexpr int kWriteTimeoutMs = 250;
constexpr int kWriteAttempts = 2;
constexpr int kReadTimeoutMs = 30;
constexpr uint32_t kMaxAdd = 65536;
constexpr uint32_t kKindSenderMask = 0x3;
constexpr uint32_t kKindProcessorMask = 0x4;
}  // namespace usblink

// The link to a sending device or V processor on USB: no threads; an exchange runs whole on the
// caller's thread.
class CDeviceChainIOUSB : public CDeviceChainIO {
  public:
    CDeviceChainIOUSB(int kind, const wchar_t* path, int pathLength);
    ~CDeviceChainIOUSB() override = default;

    bool Open();
    bool IsOpen() override;
    bool WriteRead(CSendCmdReceiveData* record) override;
    bool GetUSBPath(wchar_t* buffer, int size) override;
    bool AnalysisReadDataProcessorS(CSendCmdReceiveData* record) override;
    bool AnalysisReadDataProcessorZ(CSendCmdReceiveData* record) override;
    bool AnalysisReadDataProcessorV(CSendCmdReceiveData* record) override;

    static int GetUsbCount(int /*kind*/) { return 0; }
    // The packets of one frame, back to back (n + 2c bytes); false for no frame or one too long.
    static bool PackageSendData(const uint8_t* frame, int n, std::vector<uint8_t>& out);

  private:
    // Stores a result for the analysis that ended the answer phase.
    bool finish(CSendCmdReceiveData* record, uint32_t result);
    bool checkAgainst(CSendCmdReceiveData* record, const uint8_t* bytes, uint32_t length);
    bool wholeAnswerCheck(CSendCmdReceiveData* record);
    void addPayload(CSendCmdReceiveData* record);
    bool genericPacket(CSendCmdReceiveData* record, uint32_t mismatch);
    bool vFrameRule(CSendCmdReceiveData* record);
    bool statusRead(CSendCmdReceiveData* record, uint32_t mismatch, bool vBits);
    // Multi-packet reads: one whole frame rebuilt from the packets of one read.
    void reassemble(uint32_t readSize);
    uint32_t lengthWord(uint32_t at) const;
    bool relayHeaderPasses(uint32_t marksAt, uint32_t codeAt, uint8_t code);
    bool countedStep(CSendCmdReceiveData* record, int channel, uint32_t dataAt, uint32_t lengthAt);
    bool cardRelay(CSendCmdReceiveData* record, bool detect, bool vFamily);
    bool counted808D(CSendCmdReceiveData* record, bool checkSecondByte);
    bool numbered808C(CSendCmdReceiveData* record, uint32_t countAt, uint32_t lengthAt, uint32_t dataAt);
    bool upstream80A0(CSendCmdReceiveData* record);
    static void readShape(EnOperator op, uint32_t& size, int& timeoutMs);

    int m_nUSBType;
    uint8_t m_readBuf[usblink::kReadBufSize] = {0};
    uint32_t m_nReadLen = 0;
    uint32_t m_nLastSendLen = 0;
    uint8_t m_reassemblyBuf[usblink::kReassemblySize] = {0};
    uint32_t m_nReassemblyLen = 0;
    CUSBPlatform m_usb;
    uint8_t m_szUSBPath[usblink::kPathBytes] = {0};
    uint32_t m_storedResult = 0;
    bool m_resultStored = false;
};
