#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One network camera of the device's camera list.
struct tagSVibIpcInfo {
    uint16_t id = 0;
    std::string name;
    uint8_t type = 0;
    uint8_t brand = 0;
    uint8_t addMethod = 0;
    std::string url;
    uint16_t slot = 0;
};

// The device's camera list as the basic data keep it.
class CIpcListData {
  public:
    CIpcListData() = default;
    // From the stored list ("IpcInfoVector"); entries that are not objects are skipped and keys
    // of the wrong type read as missing.
    explicit CIpcListData(const nlohmann::json& stored);

    std::vector<tagSVibIpcInfo> GetVibIpcVector() const { return m_ipcs; }

  private:
    std::vector<tagSVibIpcInfo> m_ipcs;
};
