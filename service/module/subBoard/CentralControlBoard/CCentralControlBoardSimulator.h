#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "module/subBoard/base/CSubBoardSimulator.h"

// One IR code, as the board learned it or as it sends it.
struct tagSIRCommandInfo {
    // Fixed part on the wire: protocol, address, control, carrier (32 bits), repeat, code length
    // (32 bits); the code bytes follow.
    static constexpr size_t kFixedSize = 12;

    uint8_t protocolType = 0;
    uint8_t addressCode = 0;
    uint8_t controlCode = 0;
    uint32_t carrierFrequency = 0;
    uint8_t repeatCount = 0;
    std::vector<uint8_t> code;

    bool operator==(const tagSIRCommandInfo& o) const {
        return protocolType == o.protocolType && addressCode == o.addressCode &&
               controlCode == o.controlCode && carrierFrequency == o.carrierFrequency &&
               repeatCount == o.repeatCount && code == o.code;
    }
};

// The central-control card: relays, IR, serial, network and IO ports and front buttons. For now it
// is a slot card like any other (status, versions, parameter file) that tracks IR learning; its
// own ports come with it.
class CCentralControlBoardSimulator : public CSubBoardSimulator {
  public:
    enum EIrLearnStatus : uint8_t { IrLearnStatus_Idle = 0, IrLearnStatus_Learning = 1 };
    enum EIrLearnResult : uint8_t {
        IrLearnResult_None = 0,
        IrLearnResult_Learned = 1,
        IrLearnResult_Failed = 2
    };

    CCentralControlBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                  CDeviceSimulator* owner);

    uint8_t getIRLearnStatus() const;
    uint8_t getIRLearnResult() const;
    int64_t getIRLearnStartTime() const;
    // True when the value changed.
    bool setIRLearnStatus(uint8_t status);
    bool setIRLearnResult(uint8_t result);
    void setIRLearnStartTime(int64_t seconds);

    tagSIRCommandInfo getTmpIRCommandInfo() const;
    // Refused while learning; false when equal to the stored code.
    bool setTmpIRCommandInfo(const tagSIRCommandInfo& code);

  private:
    mutable std::mutex m_irStateMutex;
    mutable std::mutex m_irCodeMutex;
    tagSIRCommandInfo m_tmpIrCode;
    uint8_t m_irLearnStatus = IrLearnStatus_Idle;
    uint8_t m_irLearnResult = IrLearnResult_None;
    int64_t m_irLearnStartTime = 0;
};
