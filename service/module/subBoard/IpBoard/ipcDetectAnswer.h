#pragma once

#include <string>
#include <vector>

#include "module/base/detectAnswer/detectAnswer.h"
#include "module/subBoard/IpBoard/CIpcListData.h"

// Push of the camera list identifiers (answer 0086).
class CUpload0086 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x0086;
    CUpload0086() : IDataToHost("CUpload0086") { m_detectCode = kCode; }
};

// Push of the camera names and addresses (answer 38b1) for the cameras it was given.
class CUpload38b1 : public IDataToHost {
  public:
    static constexpr uint16_t kCode = 0x38B1;
    CUpload38b1() : IDataToHost("CUpload38b1") { m_detectCode = kCode; }
    void SetVibIpcs(std::vector<tagSVibIpcInfo> ipcs) { m_ipcs = std::move(ipcs); }
    const std::vector<tagSVibIpcInfo>& getVibIpcs() const { return m_ipcs; }

  private:
    std::vector<tagSVibIpcInfo> m_ipcs;
};
