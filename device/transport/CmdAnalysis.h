#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "processor/TxAdditionalData.h"
#include "transport/CreateSetInfo.h"
#include "transport/SendCmdReceiveData.h"

struct SCurScreenGroupInfo {
    uint8_t bValid = 0;
    uint32_t index = 0;
};

// Status words shared by the packers.
constexpr uint32_t kQrdBadArgument = 0xE0830000;
constexpr uint32_t kDeviceIdAll16 = 0xFFFF;
constexpr uint32_t kDeviceIdAll32 = 0xFFFFFFFF;
constexpr int kSenderBitmapSize = 32;
// Frames of the S, Z and network-card forms are built in a buffer of this size.
constexpr uint32_t kPackBufferSize = 2048;

// The packer interface: turns one operation into frames in an exchange record and trims answers.
class CCmdAnalysis {
  public:
    explicit CCmdAnalysis(const SCreateSetInfo& info);
    virtual ~CCmdAnalysis() = default;

    // 1 when the record holds a request covering every given id, 0 when nothing was packed.
    virtual int CommandPack(EnOperator op, uint8_t subCommand, const uint32_t* ids, int count, int relayPort,
                            uint8_t flags, STxAdditionalData* extras, uint16_t answerCount,
                            const uint8_t* payload, uint32_t length, CSendCmdReceiveData* record) = 0;
    virtual int UnpackFrameHeader(CSendCmdReceiveData* record) = 0;

    void SetCurScreenGroupInfo(const SCurScreenGroupInfo& info) { m_curScreenGroup = info; }

    // Fills a zeroed 32-byte device bitmap and the device span. Ids above 255 cannot be addressed
    // by the map and are refused; 0xFFFF and 0xFFFFFFFF as first id still mean every device.
    static uint32_t GetSenderIndexBuf(const uint32_t* ids, int count, uint8_t* bitmap, uint16_t* span);
    static void SetBitsInByte(uint8_t& byte, uint8_t shift, uint8_t count, uint8_t value);
    static uint8_t CalCheck(const uint8_t* data, uint32_t length);

    // The packer of a set's processor class; null for a class without one.
    static std::unique_ptr<CCmdAnalysis> Create(const SCreateSetInfo& info);

  protected:
    // Logs and refuses a payload that does not fit the build buffer of a form.
    static bool fitsBuildBuffer(const char* who, uint32_t frameLength);
    uint32_t m_prcSubClass;
    std::string m_modelName;
    uint32_t m_prcType;
    SCurScreenGroupInfo m_curScreenGroup;
};

// Receiving-card relay operations and those whose answers drop their 4 or 9 leading bytes.
bool IsReceivingCardRelay(EnOperator op);
bool IsTrimmedReceivingCardRelay(EnOperator op);
