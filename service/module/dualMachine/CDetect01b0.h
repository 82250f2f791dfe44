#pragma once

#include <string>

#include "module/base/detectAnswer/detectAnswer.h"

// Device error code and the device's local time (answer 0x01B0): the host learns from it
// whether the back board is present.
class CDetect01b0 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x01B0;
    // CDetect01b0::tagSErrorCodeHeader
    static constexpr uint32_t kSize = 39;

    explicit CDetect01b0(std::string className) : IDataToHost(std::move(className)) { m_detectCode = kCode; }
    uint32_t doDetect() override;
};

// The same record pushed unasked (back board changed, FPGA fell silent).
class CUpload01b0 : public CDetect01b0 {
  public:
    explicit CUpload01b0(std::string className = "CUpload01b0") : CDetect01b0(std::move(className)) {}
};
