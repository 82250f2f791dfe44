#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/frame/CBaseFrame.h"
#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "module/toFpgaFrame/EFpgaParam.h"

// Status values of answers to the host.
enum tagEReturnStatus : uint16_t {
    EReturnStatus_success = 0,
    EReturnStatus_invalidParam = 10,
    EReturnStatus_createFailed = 12,
    EReturnStatus_busy = 13,
    EReturnStatus_limitReached = 15,
};

// Text encoding of a frame's text fields.
enum EncodeMode : uint8_t { EncodeMode_GBK = 0, EncodeMode_UTF8 = 1 };

// Base of every host command handler: reads the header and the device bitmap, decides whether
// this device is addressed, checks (and deciphers) the enciphered commands, keeps the command
// context of the thread, runs localProcess and builds the status answer on request.
class CHostToArmBaseFrame : public CBaseFrame {
  public:
    static constexpr uint16_t kCmdLoginSwitch = 0x0012;
    static constexpr uint16_t kCmdLogin = 0x0013;
    static constexpr uint16_t kCmdChangeAccount = 0x0014;
    static constexpr uint16_t kCmdSetClock = 0x0016;
    static constexpr uint16_t kCmdBroadcast = hostframe::kCmdBroadcast;
    static constexpr uint16_t kFirstOtherGroupCmd = 0x0100;
    static constexpr size_t kLoginClearBytes = 32;

    static constexpr uint16_t kStatusAnswerCmd = 0x00EF;
    static constexpr size_t kStatusAnswerBufSize = 16384;
    static constexpr size_t kStatusAnswerDataOffset = 24;
    static constexpr size_t kStatusAnswerMinData = 12;
    static constexpr const char* kStatusAnswerTag = "host_answer_immediately";

    explicit CHostToArmBaseFrame(std::string className);
    ~CHostToArmBaseFrame() override = default;

    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override;
    bool isComplete() override { return true; }
    FrameList process() override;
    void response(const std::shared_ptr<SFrameWrapper>& frame) override { sendToOutput(frame); }
    virtual FrameList localProcess() { return {}; }

    void updateConnectSource();
    bool frameIsValid();

    std::shared_ptr<SFrameWrapper> responseSuccess(const tagEReturnStatus& status, uint16_t value = 0,
                                                   const uint8_t* data = nullptr, uint16_t dataLen = 0,
                                                   bool endFlag = true);

    static std::set<EFpgaParam>& getSendParamFlagToFpga();

    // Payload copy into a T: bytes beyond the payload (or beyond count) are zero.
    template <typename T>
    T getDataCopied(size_t offset, size_t count = std::numeric_limits<size_t>::max()) const {
        static_assert(std::is_trivially_copyable<T>::value, "wire copies need plain records");
        T out;
        std::memset(static_cast<void*>(&out), 0, sizeof(T));
        size_t n = std::min(sizeof(T), count);
        copyPayload(reinterpret_cast<uint8_t*>(&out), offset, n);
        return out;
    }
    std::vector<uint8_t> getDataCopiedVector(size_t size, size_t offset) const;

    uint16_t getHeaderLength() const { return m_headerLength; }
    uint16_t getCmdId() const { return m_cmdId; }
    uint8_t getSubCmd() const { return m_subCmd; }
    bool isAddressed() const { return m_addressed; }
    bool isValid() const { return m_valid; }
    bool isAnswerWanted() const { return m_answerWanted; }
    bool isLargeAnswerWanted() const { return m_largeAnswerWanted; }
    EncodeMode getEncodeMode() const { return m_encodeMode; }
    uint16_t getCommandWord() const;

  protected:
    void copyPayload(uint8_t* out, size_t offset, size_t n) const;
    // Bytes of the frame that were really received (the smaller of the buffer and the length field).
    size_t receivedLength() const;

    uint16_t m_headerLength = 0;
    uint16_t m_cmdId = 0;
    uint8_t m_subCmd = 0;
    bool m_addressed = false;
    bool m_valid = true;
    bool m_answerWanted = false;
    bool m_largeAnswerWanted = false;
    EncodeMode m_encodeMode = EncodeMode_GBK;
};
