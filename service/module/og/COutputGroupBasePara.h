#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "module/toFpgaFrame/EFpgaParam.h"

// The group's base parameters: its name and screen type, the batch of changes a host opens on
// the group and the FPGA parameter kinds its commands raised while the batch was open.
class COutputGroupBasePara {
  public:
    // Screen type of a group that drives video outputs (the others drive net ports).
    static constexpr uint8_t kScreenTypeVideoOutput = 0;

    std::string GetOGName() const;
    void SetOGName(std::string name);
    uint8_t GetOGScreenType() const;
    void SetOGScreenType(uint8_t type);
    // True unless the group is inside a batch of changes.
    bool GetBatchEnd() const;
    void SetBatchEnd(bool batchEnd);
    // Kinds raised inside a batch add up: a kind raised by an early command of the batch still
    // reaches the FPGA when the batch ends, whatever the later commands raised.
    void SetSendParamFlag(std::set<EFpgaParam> kinds);
    std::set<EFpgaParam> GetSendParamFlag() const;
    // The pending kinds, leaving none behind (the batch has been sent).
    std::set<EFpgaParam> TakeSendParamFlag();
    // The group's receiving-card layout switch.
    uint8_t GetEnableLayout() const;
    void SetEnableLayout(uint8_t enable);

  private:
    mutable std::mutex m_mutex;
    std::string m_name;
    uint8_t m_screenType = kScreenTypeVideoOutput;
    bool m_batchEnd = true;
    uint8_t m_enableLayout = 0;
    std::set<EFpgaParam> m_sendParamFlag;
};
